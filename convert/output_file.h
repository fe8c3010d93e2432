// Writing one export file so that a failure never destroys data: the bytes go
// to a temporary beside the final name, which replaces the final file only
// once everything was written and closed without error. One implementation
// per platform.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/native_file.h"

struct OutputFile;
// Removes the temporary of an output that is given up; nothing when there is none.
void AbandonOutput(OutputFile& file);

struct OutputFile {
  OutputFile() = default;
  // An output neither committed nor abandoned, when an exception passes,
  // takes its temporary with it.
  ~OutputFile() { AbandonOutput(*this); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  FileHandle file;
  NativeName finalName;
  NativeName tempName;
  bool replaces = false;  // a file of the final name stood there when it was created
  int error = 0;          // the first failure's system error number; 0 while all is well
  std::u16string reason;  // a failure that is no system error
};

// False when the final name cannot be written: it names something that is no
// regular file, an old file that the user may not write, or no temporary can
// be created beside it. The new file takes an old file's permissions.
// file is a new OutputFile.
bool CreateOutput(std::u16string_view finalPath, OutputFile& file);
// False once anything failed; later writes are skipped.
bool WriteOutput(OutputFile& file, const char* data, size_t size);
// Closes the temporary and moves it to the final name; on any failure the
// temporary is removed and a file of the final name keeps its old content.
bool CommitOutput(OutputFile& file);
// The system's words for the failure.
std::u16string OutputFailureReason(const OutputFile& file);
// Removes what killed runs left in the folder of path.
void TidyOutputFolder(std::u16string_view path);
