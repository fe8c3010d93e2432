#include "system/system_calls_windows.h"
#include "system/atomic_file.h"
#include "system/temp_file.h"
#include "system/wide_path_windows.h"

namespace {

void Fail(AtomicFile& file) {
  if (file.Error == 0 && file.Reason.empty()) {
    const DWORD error = GetLastError();
    file.Error = error != 0 ? static_cast<int>(error) : ERROR_WRITE_FAULT;
  }
}

}  // namespace

bool BeginAtomic(const NativeName& finalName, AtomicTarget target, AtomicFile& file) {
  file.FinalName = finalName;
  const DWORD attributes = sys::GetFileAttributes(finalName.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (target == AtomicTarget::CreateOnly) {
      file.Error = ERROR_FILE_EXISTS;
      return false;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
      file.Reason = u"not a regular file";
      return false;
    }
    // What a plain create would refuse is not replaced either.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      file.Error = ERROR_ACCESS_DENIED;
      return false;
    }
    file.Replaces = true;
  }
  file.File = FileHandle(CreateTemporary(file.Folder, FolderOfName(finalName), 0, file.TempName));
  if (!file.File.Open()) {
    Fail(file);
    return false;
  }
  return true;
}

bool BeginAtomic(std::u16string_view finalPath, AtomicTarget target, AtomicFile& file) {
  return BeginAtomic(WidePath(finalPath), target, file);
}

bool atomic_file::WriteSome(FileHandle& file, const char* data, size_t size, size_t& written) {
  const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD done = 0;
  if (sys::WriteFile(file.Native(), data, want, &done) == 0) return false;
  written = done;
  return true;
}

bool atomic_file::MakeDurable(FileHandle& file) { return sys::FlushFileBuffers(file.Native()) != 0; }

// Replacing keeps the old file's attributes and access rights; a new file
// takes its name only where none stands, written through to the disk.
bool atomic_file::TakeFinalName(const NativeName& temp, const NativeName& finalName, bool replace) {
  return replace ? sys::ReplaceFile(finalName.c_str(), temp.c_str()) != 0
                 : sys::MoveFile(temp.c_str(), finalName.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

void atomic_file::RemoveName(const NativeName& name) { sys::DeleteFile(name.c_str()); }

void atomic_file::RecordFailure(AtomicFile& file) { Fail(file); }

std::u16string atomic_file::ErrorWords(int error) { return SystemMessage(static_cast<DWORD>(error)); }

void TidyFolderOf(std::u16string_view path) { RemoveStaleTemporaries(FolderOfName(WidePath(path))); }
