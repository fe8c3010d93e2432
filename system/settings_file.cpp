#include "system/settings_file.h"

#include "system/atomic_file.h"

using namespace settings_file;

bool ReplaceSettingsFile(SettingsFile& held, std::u16string_view path, const std::string& bytes, std::u16string& why) {
  if (!held.File.Open()) {
    why = u"the file was not held open";
    return false;
  }
  // Only the file this run holds: another copy's save may have put a new one there.
  const auto sameFile = [&held](const AtomicFile& file) {
    return HeldFileIsAt(held.File, file.FinalName) ? std::u16string() : u"replaced by another program meanwhile";
  };
  return SaveWhole(NativeNameOf(path), AtomicTarget::ReplaceOrCreate, bytes, why, sameFile,
                   [&held] { ReleaseBeforeReplacing(held); });
}

bool CreateSettingsFile(std::u16string_view path, const std::string& bytes, std::u16string& why) {
  const NativeName name = NativeNameOf(path);
  if (!MakeFolders(FolderOfName(name))) {
    why = u"its folder cannot be made";
    return false;
  }
  return SaveWhole(name, AtomicTarget::CreateOnly, bytes, why);
}
