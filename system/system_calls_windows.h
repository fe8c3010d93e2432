// The Windows calls of the platform files, each through the fault seam
// (fault_seam.h): a test can make any of them fail. Same arguments and
// results as the calls they stand for.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace sys {

HANDLE CreateFile(const wchar_t* name, DWORD access, DWORD share, DWORD disposition, DWORD flags);
BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* got);
BOOL WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written);
BOOL FlushFileBuffers(HANDLE file);
// The handle is closed whatever the result.
BOOL CloseHandle(HANDLE handle);
BOOL MoveFile(const wchar_t* from, const wchar_t* to, DWORD flags);
BOOL ReplaceFile(const wchar_t* replaced, const wchar_t* replacement);
BOOL DeleteFile(const wchar_t* name);
// Whether the file goes when its last handle closes (FileDispositionInfo).
BOOL SetDeleteOnClose(HANDLE file, bool remove);
// Calls each with every name that matches pattern; false when none can be listed.
bool ListFolder(const wchar_t* pattern, const std::function<void(const WIN32_FIND_DATAW& found)>& each);
DWORD GetFileAttributes(const wchar_t* name);
BOOL GetFileSize(HANDLE file, LARGE_INTEGER* size);
BOOL GetFileInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);
BOOL CreateDirectory(const wchar_t* name);
HANDLE OpenProcess(DWORD pid);
// A text value of a key under HKEY_LOCAL_MACHINE, read through the system's
// own library, which every process has loaded (the registry library would
// cost a start a few milliseconds more); "" when it cannot be read.
std::wstring MachineText(const wchar_t* key, const wchar_t* value);

}  // namespace sys
