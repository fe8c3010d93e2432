// Which file a name leads to, whatever the name: a hard link, a symbolic link
// or another spelling of the same path gives the same identity.
#pragma once

#include <cstdint>
#include <string_view>

#include "system/native_file.h"

struct FileId {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool Known() const { return Device != 0 || Inode != 0; }
  bool operator==(const FileId&) const = default;
};

// The identity of the file that path leads to; false when there is none.
bool FileIdOf(std::u16string_view path, FileId& id);
// The identity of an open file; unknown (not Known()) when the system does not say.
FileId HandleFileId(const FileHandle& file);
