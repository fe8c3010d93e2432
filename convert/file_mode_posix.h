// Giving a new file an old one's permissions on Linux.
#pragma once

#include <sys/stat.h>

#include <cerrno>

// The mode bits of mode on fd; true also where the file system keeps no
// modes (a share that invents them for its client): there is nothing to keep.
inline bool CopyMode(int fd, mode_t mode) {
  return fchmod(fd, mode & 07777) == 0 || errno == ENOTSUP || errno == EOPNOTSUPP;
}
