// Reading the log: an existing regular file, opened for reading and held
// without sharing while it is read. One implementation per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "system/file_id.h"
#include "system/native_file.h"

struct LogFile {
  FileHandle File;  // closing it also ends the hold
};

// False for a file that is missing, unreadable, not a regular file, or held
// by another program; why then holds the reason, in the system's words where
// it has them.
bool OpenLogFile(std::u16string_view path, LogFile& file, std::u16string& why);
// Which file was opened, whatever its name.
FileId LogFileId(const LogFile& file);
// The size on disk, as a hint for how much memory the lines will need.
int64_t LogFileSize(const LogFile& file);
// Reads the next bytes into buffer: got is 0 at the end. False for a read
// error, with why: the rest of the log cannot be known.
bool ReadLogBytes(LogFile& file, unsigned char* buffer, size_t capacity, size_t& got, std::u16string& why);
