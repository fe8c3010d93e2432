/*
 * Wraps Win32 file, folder, process and registry calls behind the fault seam. When a test sets an
 * Error fault, the wrapper sets the thread's last error and returns the call's own failure value
 * without calling the system. Reads and writes may be shortened or zeroed instead. MachineText
 * reads a string value under the machine's registry key through the ntdll calls declared here,
 * which take NT paths.
 */
#include "system/system_calls_windows.h"

#include <winternl.h>

#include "system/fault_seam.h"

// The system library's registry calls, which its headers for programs leave out.
extern "C" NTSTATUS NTAPI NtOpenKey(PHANDLE key, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes);
// Both return an NTSTATUS, zero on success; kind picks the form in which the value comes back.
extern "C" NTSTATUS NTAPI NtQueryValueKey(HANDLE key, PUNICODE_STRING name, int kind, PVOID out, ULONG size,
                                          PULONG got);

namespace {

// True when the call is to fail: the thread's last error is then set.
bool Fails(SystemCall call) {
  const Fault fault = FaultBefore(call);
  if (fault.What != Fault::Kind::Error) return false;
  SetLastError(static_cast<DWORD>(fault.Error));
  return true;
}

// How many bytes a read or a write may move; false for a failure.
bool Allowed(SystemCall call, DWORD& size) {
  const Fault fault = FaultBefore(call);
  switch (fault.What) {
    case Fault::Kind::Error:
      SetLastError(static_cast<DWORD>(fault.Error));
      return false;
    case Fault::Kind::Zero:
      // A zero size still counts as allowed: ReadFile and WriteFile then report TRUE with nothing
      // moved, which a reading loop takes for end of file.
      size = 0;
      break;
    case Fault::Kind::Short:
      // Halving keeps at least one byte, so 4096 becomes 2048 and 1 stays 1.
      size = size > 1 ? size / 2 : size;
      break;
    case Fault::Kind::None:
      break;
  }
  return true;
}

// A value as NtQueryValueKey gives it (KEY_VALUE_PARTIAL_INFORMATION), with
// room for a machine's identity.
constexpr int kPartialInformation = 2;
struct PartialValue {
  ULONG TitleIndex;
  ULONG Type;
  ULONG DataLength;
  // 64 wide characters hold at most 128 bytes of data, checked against DataLength after the query.
  wchar_t Data[64];
};

}  // namespace

namespace sys {

HANDLE CreateFile(const wchar_t* name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (Fails(SystemCall::Open)) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* got) {
  *got = 0;
  // got is zeroed just before, so a faulted or skipped read reports no bytes.
  if (!Allowed(SystemCall::Read, size)) return FALSE;
  return size == 0 ? TRUE : ::ReadFile(file, buffer, size, got, nullptr);
}

BOOL WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written) {
  *written = 0;
  if (!Allowed(SystemCall::Write, size)) return FALSE;
  return size == 0 ? TRUE : ::WriteFile(file, data, size, written, nullptr);
}

BOOL FlushFileBuffers(HANDLE file) { return Fails(SystemCall::Sync) ? FALSE : ::FlushFileBuffers(file); }

BOOL CloseHandle(HANDLE handle) {
  // A faulted close still closes the handle, then restores the fault's error, which CloseHandle
  // may have overwritten.
  if (!Fails(SystemCall::Close)) return ::CloseHandle(handle);
  const DWORD error = GetLastError();
  ::CloseHandle(handle);
  SetLastError(error);
  return FALSE;
}

BOOL MoveFile(const wchar_t* from, const wchar_t* to, DWORD flags) {
  return Fails(SystemCall::Rename) ? FALSE : ::MoveFileExW(from, to, flags);
}

BOOL ReplaceFile(const wchar_t* replaced, const wchar_t* replacement) {
  if (Fails(SystemCall::Rename)) return FALSE;
  // Makes no backup file and ignores errors in merging the old file's information into the new
  // one.
  return ::ReplaceFileW(replaced, replacement, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
}

BOOL DeleteFile(const wchar_t* name) { return Fails(SystemCall::Remove) ? FALSE : ::DeleteFileW(name); }

BOOL SetDeleteOnClose(HANDLE file, bool remove) {
  if (Fails(SystemCall::SetMode)) return FALSE;
  FILE_DISPOSITION_INFO dispose{};
  // TRUE marks the file to be deleted when its last handle closes, and FALSE takes that mark back.
  dispose.DeleteFile = remove ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof(dispose));
}

bool ListFolder(const wchar_t* pattern, const std::function<void(const WIN32_FIND_DATAW& found)>& each) {
  if (Fails(SystemCall::Read)) return false;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  // FindFirstFileW already holds the first match, so each sees it before FindNextFileW; a pattern
  // matching nothing returns false like an error.
  do {
    each(found);
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
  return true;
}

DWORD GetFileAttributes(const wchar_t* name) {
  return Fails(SystemCall::Status) ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(name);
}

BOOL GetFileSize(HANDLE file, LARGE_INTEGER* size) {
  return Fails(SystemCall::Status) ? FALSE : ::GetFileSizeEx(file, size);
}

BOOL GetFileInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  return Fails(SystemCall::Status) ? FALSE : ::GetFileInformationByHandle(file, info);
}

BOOL CreateDirectory(const wchar_t* name) {
  return Fails(SystemCall::MakeFolder) ? FALSE : ::CreateDirectoryW(name, nullptr);
}

HANDLE OpenProcess(DWORD pid) {
  // Asks only for limited query rights, and a failure gives nullptr, as OpenProcess itself does.
  return Fails(SystemCall::Signal) ? nullptr : ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
}

std::wstring MachineText(const wchar_t* key, const wchar_t* value) {
  if (Fails(SystemCall::Open)) return {};
  // Builds the NT path of a key under HKEY_LOCAL_MACHINE; path below points into full, which must
  // outlive the open.
  const std::wstring full = std::wstring(L"\\Registry\\Machine\\") + key;
  UNICODE_STRING path;
  RtlInitUnicodeString(&path, full.c_str());
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &path, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  HANDLE opened = nullptr;
  // KEY_WOW64_64KEY reads the 64-bit view of the registry whatever this build's width.
  if (NtOpenKey(&opened, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &attributes) != 0) return {};
  UNICODE_STRING name;
  RtlInitUnicodeString(&name, value);
  PartialValue got{};
  ULONG size = 0;
  const bool read = !Fails(SystemCall::Read) &&
                    NtQueryValueKey(opened, &name, kPartialInformation, &got, sizeof(got), &size) == 0 &&
                    got.Type == REG_SZ && got.DataLength <= sizeof(got.Data);
  ::CloseHandle(opened);
  if (!read) return {};
  // DataLength counts bytes, so 10 gives 5 characters, and a stored terminating zero is then
  // dropped, leaving 4.
  std::wstring text(got.Data, got.DataLength / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

}  // namespace sys
