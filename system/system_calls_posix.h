// The POSIX calls of the platform files, each through the fault seam
// (fault_seam.h): a test can make any of them fail. Same arguments and
// results as the calls they stand for.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace sys {

int Open(const char* name, int flags, mode_t mode = 0);
// name within the open folder (AT_FDCWD: the working folder).
int OpenAt(int folder, const char* name, int flags, mode_t mode = 0);
ssize_t Read(int fd, void* buffer, size_t size);
ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset);
ssize_t Write(int fd, const void* data, size_t size);
int Sync(int fd);
// The descriptor is closed whatever the result.
int Close(int fd);
// Names within one open folder, replacing what stands at to.
int RenameAt(int folder, const char* from, const char* to);
// The same, failing with EEXIST where to stands already.
int RenameAtNoReplace(int folder, const char* from, const char* to);
int LinkAt(int folder, const char* from, const char* to);
int Unlink(const char* name);
int UnlinkAt(int folder, const char* name);
int SetMode(int fd, mode_t mode);
int SetOwner(int fd, uid_t owner, gid_t group);
int Stat(const char* name, struct stat* st);
int LinkStat(const char* name, struct stat* st);
int HandleStat(int fd, struct stat* st);
int StatAt(int folder, const char* name, struct stat* st);
int Access(const char* name, int mode);
int AccessAt(int folder, const char* name, int mode);
ssize_t ReadLinkAt(int folder, const char* name, char* buffer, size_t size);
int Lock(int fd, int operation);
int MakeFolder(const char* name, mode_t mode);
int Kill(pid_t pid, int signal);
// Leaves the descriptor's reads waiting for data (O_NONBLOCK off).
int ClearNonBlocking(int fd);
// Calls each with the open folder and every name in folder; -1 when it
// cannot be listed.
int ListFolder(const char* folder, const std::function<void(int folder, const char* name)>& each);

}  // namespace sys
