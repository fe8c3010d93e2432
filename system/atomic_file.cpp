#include "system/atomic_file.h"

#include "system/temp_file.h"

using namespace atomic_file;

namespace {

bool Failed(const AtomicFile& file) { return file.error != 0 || !file.reason.empty(); }

}  // namespace

bool WriteAtomic(AtomicFile& file, const char* data, size_t size) {
  while (!Failed(file) && size > 0) {
    size_t written = 0;
    if (!WriteSome(file.file, data, size, written)) {
      RecordFailure(file);
    } else {
      data += written;
      size -= written;
    }
  }
  return !Failed(file);
}

void AbandonAtomic(AtomicFile& file) {
  if (file.tempName.empty()) return;
  TemporaryClosing(file.tempName);
  file.file.Close();
  RemoveName(file.tempName);
  ForgetTemporary(file.tempName);
  file.tempName.clear();
}

bool CommitAtomic(AtomicFile& file) {
  if (!file.file.Open() && !Failed(file)) file.reason = u"the file was not open";
  // The contents reach the disk before the name does: after a power cut the
  // final name holds either the old file or the whole new one.
  if (!Failed(file) && !MakeDurable(file.file)) RecordFailure(file);
  if (file.file.Open()) {
    TemporaryClosing(file.tempName);
    if (!file.file.Close()) RecordFailure(file);
  }
  if (!Failed(file) && !GiveName(file.tempName, file.finalName, file.replaces)) RecordFailure(file);
  if (Failed(file)) {
    AbandonAtomic(file);
    return false;
  }
  ForgetTemporary(file.tempName);
  file.tempName.clear();
  // The file is complete under its name; a folder that cannot be synced
  // leaves that name to the file system's own schedule.
  SyncFolder(FolderOfName(file.finalName));
  return true;
}
