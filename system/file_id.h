// Which file a name leads to, whatever the name: a hard link, a symbolic link
// or another spelling of the same path gives the same identity.
#pragma once

#include <cstdint>
#include <string_view>

struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool Known() const { return device != 0 || inode != 0; }
  bool operator==(const FileId&) const = default;
};

// The identity of the file that path leads to; false when there is none.
bool FileIdOf(std::u16string_view path, FileId& id);
