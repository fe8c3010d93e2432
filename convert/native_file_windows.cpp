/*
 * Closes the Windows handle once; an already closed file counts as closed.
 */
#include <windows.h>

#include "convert/native_file.h"

bool FileHandle::Close() {
  if (!handle_.Open()) return true;
  return CloseHandle(std::exchange(handle_.value, nullptr)) != 0;
}
