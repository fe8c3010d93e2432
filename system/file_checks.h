// What the batch converter checks of a name before it starts: whether it
// can be read, whether it is a folder, how large it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "" when path is a regular file that can be read; else why not.
std::string ReadableFileProblem(std::u16string_view path);
// "" when path is a folder; else why not ("No such file or directory",
// "not a folder").
std::string FolderProblem(std::u16string_view path);
// 0 when it cannot be told.
int64_t SizeOfFile(std::u16string_view path);
