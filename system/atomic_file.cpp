#include "system/atomic_file.h"

#include "system/temp_file.h"

using namespace atomic_file;

namespace {

bool Failed(const AtomicFile& file) { return file.Error != 0 || !file.Reason.empty(); }

}  // namespace

bool WriteAtomic(AtomicFile& file, const char* data, size_t size) {
  while (!Failed(file) && size > 0) {
    size_t written = 0;
    if (!WriteSome(file.File, data, size, written)) {
      RecordFailure(file);
    } else if (written == 0) {
      // A write that moves nothing would be tried forever.
      file.Reason = u"the system wrote nothing";
    } else {
      data += written;
      size -= written;
    }
  }
  return !Failed(file);
}

void AbandonAtomic(AtomicFile& file) {
  if (file.TempName.empty()) return;
  ForgetTemporaryHandle(file.TempName);
  file.File.Close();
  RemoveTemporaryOf(file);
  ForgetTemporary(file.TempName);
  file.TempName.clear();
  file.Folder.Close();
}

bool MakeAtomicDurable(AtomicFile& file) {
  if (!file.File.Open() && !Failed(file)) file.Reason = u"the file was not open";
  // The contents reach the disk before the name does: after a power cut the
  // final name holds either the old file or the whole new one.
  if (!Failed(file) && !MakeDurable(file.File)) RecordFailure(file);
  return !Failed(file);
}

bool NameAtomic(AtomicFile& file) {
  if (file.File.Open()) {
    if (!Failed(file) && !KeepTemporary(file.File)) RecordFailure(file);
    ForgetTemporaryHandle(file.TempName);
    if (!file.File.Close()) RecordFailure(file);
  }
  if (!Failed(file) && !TakeFinalName(file)) RecordFailure(file);
  if (Failed(file)) {
    AbandonAtomic(file);
    return false;
  }
  ForgetTemporary(file.TempName);
  file.TempName.clear();
  file.Named = true;
  // The file is complete under its name, but until its folder is on the disk
  // a power cut may take the name back: that is no success.
  if (!MakeFolderDurable(file)) RecordFailure(file);
  file.Folder.Close();
  return !Failed(file);
}

bool CommitAtomic(AtomicFile& file) {
  MakeAtomicDurable(file);
  return NameAtomic(file);
}

std::u16string AtomicFailureReason(const AtomicFile& file) {
  std::u16string reason = file.Reason.empty() ? ErrorWords(file.Error) : file.Reason;
  return file.Named ? std::u16string(kNamedNotDurable) + reason : reason;
}

bool SaveWhole(const NativeName& name, AtomicTarget target, std::string_view bytes, std::u16string& why,
               const std::function<std::u16string(const AtomicFile&)>& check, const std::function<void()>& beforeName) {
  RemoveStaleTemporaries(FolderOfName(name));
  AtomicFile file;
  if (BeginAtomic(name, target, file) && check) file.Reason = check(file);
  if (!Failed(file)) WriteAtomic(file, bytes.data(), bytes.size());
  if (!Failed(file) && beforeName) beforeName();
  if (CommitAtomic(file)) return true;
  why = AtomicFailureReason(file);
  return false;
}
