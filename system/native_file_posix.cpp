#include <unistd.h>

#include "system/native_file.h"

bool FileHandle::Close() {
  if (!handle_.Open()) return true;
  const int fd = std::exchange(handle_.Value, -1);
  return close(fd) == 0;
}
