/*
 * Writes a file so that its final name holds either the old contents or the whole new ones.
 * BeginAtomic checks the target and opens a temporary in the target's folder, WriteAtomic appends
 * to it, and CommitAtomic flushes it, closes it and gives it the final name; AbandonAtomic deletes
 * it instead. The first failure stays in AtomicFile as a Windows error code or a reason text,
 * later steps skip their work once it is set, and AtomicFailureReason turns it into a message.
 */
#include "convert/atomic_file.h"
#include "convert/temp_file.h"
#include "convert/wide_path_windows.h"

namespace {

// Keeps only the first failure. GetLastError is recorded just when nothing is recorded yet, and
// ERROR_WRITE_FAULT is used when the system reports no code, so Failed is true afterwards in every
// case.
void Fail(AtomicFile& file) {
  if (file.error == 0 && file.reason.empty()) {
    const DWORD error = GetLastError();
    file.error = error != 0 ? static_cast<int>(error) : ERROR_WRITE_FAULT;
  }
}

bool Failed(const AtomicFile& file) { return file.error != 0 || !file.reason.empty(); }

}  // namespace

bool BeginAtomic(const NativeName& finalName, AtomicTarget target, AtomicFile& file) {
  file.finalName = finalName;
  // INVALID_FILE_ATTRIBUTES means no file stands under the name, so the file is created new and
  // replaces stays false.
  const DWORD attributes = GetFileAttributesW(finalName.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (target == AtomicTarget::CreateOnly) {
      file.error = ERROR_FILE_EXISTS;
      return false;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
      file.reason = u"not a regular file";
      return false;
    }
    // What a plain create would refuse is not replaced either.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      file.error = ERROR_ACCESS_DENIED;
      return false;
    }
    file.replaces = true;
  }
  // The temporary sits in the final name's folder, so that the rename at commit stays within one
  // folder.
  file.file = FileHandle(CreateTemporary(FolderOfName(finalName), 0, file.tempName));
  if (!file.file.Open()) {
    Fail(file);
    return false;
  }
  return true;
}

bool BeginAtomic(std::u16string_view finalPath, AtomicTarget target, AtomicFile& file) {
  return BeginAtomic(WidePath(finalPath), target, file);
}

bool WriteAtomic(AtomicFile& file, const char* data, size_t size) {
  while (!Failed(file) && size > 0) {
    // WriteFile takes a 32-bit count, so writes go in pieces of at most 1 GiB; 3 GiB takes three
    // calls.
    const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    // Zero bytes written counts as a failure; otherwise the loop could spin forever without
    // progress.
    if (WriteFile(file.file.value(), data, want, &written, nullptr) == 0 || written == 0) {
      Fail(file);
    } else {
      data += written;
      size -= written;
    }
  }
  return !Failed(file);
}

void AbandonAtomic(AtomicFile& file) {
  // An empty tempName means there is nothing to remove, because the file was never begun or was
  // already committed or abandoned, so a second call does nothing.
  if (file.tempName.empty()) return;
  TemporaryClosing(file.tempName);
  file.file.Close();
  DeleteFileW(file.tempName.c_str());
  ForgetTemporary(file.tempName);
  file.tempName.clear();
}

bool CommitAtomic(AtomicFile& file) {
  // Committing without an open handle fails with ERROR_INVALID_HANDLE, unless an earlier failure
  // is already kept.
  if (!file.file.Open() && !Failed(file)) file.error = ERROR_INVALID_HANDLE;
  // The contents reach the disk before the name does: after a power cut the
  // final name holds either the old file or the whole new one.
  if (!Failed(file) && FlushFileBuffers(file.file.value()) == 0) Fail(file);
  if (file.file.Open()) {
    TemporaryClosing(file.tempName);
    if (!file.file.Close()) Fail(file);
  }
  if (!Failed(file)) {
    // Replacing keeps the old file's attributes and access rights; a new file
    // takes its name only where none stands, written through to the disk.
    const bool named =
        file.replaces ? ReplaceFileW(file.finalName.c_str(), file.tempName.c_str(), nullptr,
                                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                      : MoveFileExW(file.tempName.c_str(), file.finalName.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (!named) Fail(file);
  }
  if (Failed(file)) {
    AbandonAtomic(file);
    return false;
  }
  // The temporary is now the final file and is dropped from the record of temporaries, so a later
  // tidy does not delete it.
  ForgetTemporary(file.tempName);
  file.tempName.clear();
  return true;
}

std::u16string AtomicFailureReason(const AtomicFile& file) {
  if (!file.reason.empty()) return file.reason;
  return SystemMessage(static_cast<DWORD>(file.error));
}

// Removes leftover temporaries from the folder the path names.
void TidyFolderOf(std::u16string_view path) { RemoveStaleTemporaries(FolderOfName(WidePath(path))); }
