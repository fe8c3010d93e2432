/*
 * Closes descriptors and names paths on POSIX.
 */
#include "system/native_file.h"
#include "system/path_text.h"
#include "system/system_calls_posix.h"

bool FileHandle::Close() {
  if (!handle_.Open()) return true;
  // The descriptor is marked closed before close runs, so it is never closed twice.
  return sys::Close(std::exchange(handle_.Value, -1)) == 0;
}

NativeName NativeNameOf(std::u16string_view path) { return PathBytes(path); }
