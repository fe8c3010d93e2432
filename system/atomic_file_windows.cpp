#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/atomic_file.h"
#include "system/system_calls_windows.h"
#include "system/temp_file.h"
#include "system/wide_path_windows.h"

namespace {

void Fail(AtomicFile& file) {
  if (file.Error == 0 && file.Reason.empty()) {
    const DWORD error = GetLastError();
    file.Error = error != 0 ? static_cast<int>(error) : ERROR_WRITE_FAULT;
  }
}

uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// Whether name is a temporary name as GetTempFileNameW makes it with the
// prefix "rf": "rf", one to four hexadecimal digits (not padded), ".tmp".
bool AsideName(std::wstring_view name) {
  if (name.size() < 7 || name.size() > 10 || !name.starts_with(L"rf") || !name.ends_with(L".tmp")) return false;
  return std::all_of(name.begin() + 2, name.end() - 4, [](wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
  });
}

// Wine's ReplaceFileW moves the old file aside to an empty file of its own
// (AsideName), which stays where the replacing fails: those made since the
// replacing began are removed. A file system's clock is coarser than the
// system's (two seconds on FAT): two seconds' grace.
void RemoveAsideFiles(const std::wstring& folder, const FILETIME& since) {
  constexpr uint64_t kGrace = 2ULL * 10'000'000;  // in 100 ns ticks
  std::vector<std::wstring> made;
  sys::ListFolder((folder + L"rf*.tmp").c_str(), [&](const WIN32_FIND_DATAW& found) {
    if (found.nFileSizeLow == 0 && found.nFileSizeHigh == 0 && AsideName(found.cFileName) &&
        Ticks(found.ftCreationTime) + kGrace >= Ticks(since)) {
      made.emplace_back(found.cFileName);
    }
  });
  for (const std::wstring& name : made) sys::DeleteFile((folder + name).c_str());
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
    // A symbolic link or a junction is never replaced by a file, nor written
    // through: whose target it is, Windows does not tell as Linux does.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      file.Reason = u"a symbolic link or junction: neither replaced nor written through";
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

// The temporary is removed with its handle no more.
bool atomic_file::KeepTemporary(FileHandle& file) { return sys::SetDeleteOnClose(file.Native(), false) != 0; }

// Replacing keeps the old file's attributes and access rights; a new file
// takes its name only where none stands, written through to the disk.
bool atomic_file::TakeFinalName(const AtomicFile& file) {
  if (!file.Replaces) return sys::MoveFile(file.TempName.c_str(), file.FinalName.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  FILETIME began{};
  GetSystemTimeAsFileTime(&began);
  if (sys::ReplaceFile(file.FinalName.c_str(), file.TempName.c_str()) != 0) return true;
  const DWORD error = GetLastError();
  RemoveAsideFiles(FolderOfName(file.FinalName), began);
  SetLastError(error);
  return false;
}

void atomic_file::RemoveTemporaryOf(const AtomicFile& file) { sys::DeleteFile(file.TempName.c_str()); }

// Windows writes a folder's names through when a file is moved with
// MOVEFILE_WRITE_THROUGH, and ReplaceFileW flushes its own.
bool atomic_file::MakeFolderDurable(const AtomicFile& /*file*/) { return true; }

void atomic_file::RecordFailure(AtomicFile& file) { Fail(file); }

std::u16string atomic_file::ErrorWords(int error) { return SystemMessage(static_cast<DWORD>(error)); }

void TidyFolderOf(std::u16string_view path) { RemoveStaleTemporaries(FolderOfName(WidePath(path))); }
