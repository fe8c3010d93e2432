/*
 * Closes handles and names paths on Windows.
 */
#include <windows.h>

#include "system/system_calls_windows.h"
#include "system/native_file.h"
#include "system/wide_path_windows.h"

bool FileHandle::Close() {
  if (!handle_.Open()) return true;
  // The handle is marked closed before CloseHandle runs, so a failed close is not retried.
  return sys::CloseHandle(std::exchange(handle_.Value, nullptr)) != 0;
}

NativeName NativeNameOf(std::u16string_view path) { return WidePath(path); }
