// Helpers shared by the suites: a scratch folder, whole-file reads and
// writes, and running a piece of a test in a child process.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

// Free space in the folder's file system, in bytes.
unsigned long long FreeBytes(const std::string& folder);

#ifndef _WIN32
// Runs body in a forked child and gives its exit code (body's result), or -1
// when the child died. Writes done there stay on disk; the parent checks them.
int RunInChild(const std::function<int()>& body);
// A file-size limit for the calling process; writes beyond it fail with EFBIG.
void LimitFileSize(long bytes);
// Drops root to an unprivileged user, so that permission bits take effect.
bool DropPrivileges();
// Runs body in a child as an unprivileged user: root drops to nobody, anyone
// else stays who they are. Folders it must write need mode 0777.
int RunAsUser(const std::function<int()>& body);
// Lets the calling process map at most `extra` bytes beyond what it has now.
void LimitMemoryGrowth(unsigned long long extra);
// A file of 4 GiB of zero bytes that takes no room on disk: a log too large
// for a memory limit.
void WriteHugeSparseFile(const std::string& path);
#endif
