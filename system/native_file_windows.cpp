#include <windows.h>

#include "system/native_file.h"

bool FileHandle::Close() {
  if (!handle_.Open()) return true;
  return CloseHandle(std::exchange(handle_.Value, nullptr)) != 0;
}
