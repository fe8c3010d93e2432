/*
 * The Windows side of writing an export through a temporary beside its final name. CreateOutput
 * checks what stands at the final name and creates the temporary, WriteOutput appends to it, and
 * CommitOutput flushes, closes and moves it onto the final name; AbandonOutput deletes it. The
 * first failure is kept in error or reason, and writing and committing skip their work once either
 * is set, so the calls can follow one another without checks between them.
 */
#include "convert/output_file.h"
#include "convert/temp_file.h"
#include "convert/wide_path_windows.h"

namespace {

// Only the first failure is kept; a last error of 0 becomes ERROR_WRITE_FAULT, so a failure never
// reads as success.
void Fail(OutputFile& file) {
  if (file.error == 0 && file.reason.empty()) {
    const DWORD error = GetLastError();
    file.error = error != 0 ? static_cast<int>(error) : ERROR_WRITE_FAULT;
  }
}

std::wstring FolderOf(const std::wstring& name) {
  const size_t slash = name.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : name.substr(0, slash + 1);
}

}  // namespace

bool CreateOutput(std::u16string_view finalPath, OutputFile& file) {
  file.finalName = WidePath(finalPath);
  const DWORD attributes = GetFileAttributesW(file.finalName.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
      file.reason = u"not a regular file";
      return false;
    }
    // What a plain create would refuse is not replaced either.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      // A read-only old file is refused before any temporary exists.
      file.error = ERROR_ACCESS_DENIED;
      return false;
    }
    file.replaces = true;
  }
  // Mode 0: permissions are ignored on Windows.
  file.file = FileHandle(CreateTemporary(FolderOf(file.finalName), 0, file.tempName));
  if (!file.file.Open()) {
    Fail(file);
    return false;
  }
  return true;
}

bool WriteOutput(OutputFile& file, const char* data, size_t size) {
  while (file.error == 0 && file.reason.empty() && size > 0) {
    // WriteFile takes a DWORD count, so a larger buffer goes in pieces of at most 1 GiB; 3 GiB
    // takes three calls.
    const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    // A call that writes nothing counts as a failure, which also ends the loop.
    if (WriteFile(file.file.value(), data, want, &written, nullptr) == 0 || written == 0) {
      Fail(file);
    } else {
      data += written;
      size -= written;
    }
  }
  return file.error == 0 && file.reason.empty();
}

void AbandonOutput(OutputFile& file) {
  TemporaryClosing(file.tempName);
  file.file.Close();
  if (!file.tempName.empty()) {
    DeleteFileW(file.tempName.c_str());
    ForgetTemporary(file.tempName);
  }
  file.tempName.clear();
}

bool CommitOutput(OutputFile& file) {
  // A temporary that was never opened is not renamed.
  if (!file.file.Open() && file.error == 0 && file.reason.empty()) file.error = ERROR_INVALID_HANDLE;
  // The contents reach the disk before the name does: after a power cut the
  // final name holds either the old file or the whole new one.
  if (file.error == 0 && file.reason.empty() && FlushFileBuffers(file.file.value()) == 0) Fail(file);
  if (file.file.Open()) {
    TemporaryClosing(file.tempName);
    if (!file.file.Close()) Fail(file);
  }
  if (file.error == 0 && file.reason.empty()) {
    // Replacing keeps the old file's attributes and access rights; a new file
    // takes its name only where none stands.
    const bool moved =
        file.replaces ? ReplaceFileW(file.finalName.c_str(), file.tempName.c_str(), nullptr,
                                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                      : MoveFileExW(file.tempName.c_str(), file.finalName.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (!moved) Fail(file);
  }
  if (file.error != 0 || !file.reason.empty()) {
    AbandonOutput(file);
    return false;
  }
  // The temporary now bears the final name; clearing tempName lets the destructor's AbandonOutput
  // delete nothing.
  ForgetTemporary(file.tempName);
  file.tempName.clear();
  return true;
}

std::u16string OutputFailureReason(const OutputFile& file) {
  if (!file.reason.empty()) return file.reason;
  return SystemMessage(static_cast<DWORD>(file.error));
}

void TidyOutputFolder(std::u16string_view path) { RemoveStaleTemporaries(FolderOf(WidePath(path))); }
