/*
 * Identifies files on POSIX by the device and inode pair, from a name or from an open descriptor.
 */
#include <sys/stat.h>

#include "system/file_id.h"
#include "system/path_text.h"
#include "system/system_calls_posix.h"

bool FileIdOf(std::u16string_view path, FileId& id) {
  struct stat st {};
  // A failed lookup leaves id as it was.
  if (sys::Stat(PathBytes(path).c_str(), &st) != 0) return false;
  id.Device = static_cast<uint64_t>(st.st_dev);
  id.Inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

FileId HandleFileId(const FileHandle& file) {
  struct stat st {};
  if (sys::HandleStat(file.Native(), &st) != 0) return {};
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}
