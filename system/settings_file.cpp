#include "system/settings_file.h"

#include "system/atomic_file.h"

using namespace settings_file;

namespace {

// A file the program would refuse to read is never written.
bool TooLargeToRead(const std::string& bytes, std::u16string& why) {
  if (static_cast<int64_t>(bytes.size()) <= kMaxSettingsBytes) return false;
  why = u"the settings would be larger than any settings file this program reads (1 MiB): nothing was written";
  return true;
}

}  // namespace

bool ReplaceSettingsFile(SettingsFile& held, std::u16string_view path, const std::string& bytes, std::u16string& why) {
  if (!held.File.Open()) {
    why = u"the file was not held open";
    return false;
  }
  if (TooLargeToRead(bytes, why)) return false;
  // Only the file this run holds, as it was read: another copy's save may have
  // put a new one there, another program may have written into it.
  const auto sameFile = [&held](const AtomicFile& file) -> std::u16string {
    if (!HeldFileIsTarget(held.File, file)) return u"replaced by another program meanwhile";
    if (StampOf(held.File) != held.Read) return u"changed by another program since it was read: nothing was written";
    return {};
  };
  return SaveWhole(NativeNameOf(path), AtomicTarget::ReplaceOrCreate, bytes, why, sameFile,
                   [&held] { ReleaseBeforeReplacing(held); });
}

bool CreateSettingsFile(std::u16string_view path, const std::string& bytes, std::u16string& why) {
  if (TooLargeToRead(bytes, why)) return false;
  const NativeName name = NativeNameOf(path);
  if (!MakeFolders(FolderOfName(name))) {
    why = u"its folder cannot be made";
    return false;
  }
  return SaveWhole(name, AtomicTarget::CreateOnly, bytes, why);
}
