// The names an export writes and the files it must never replace.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/dif_text.h"
#include "system/file_id.h"

// The file names an export of rowCount rows writes, in order: beside the log,
// or in outputFolder when one is given.
std::vector<std::u16string> ExportFileNames(std::u16string_view logPath, size_t rowCount,
                                            std::u16string_view outputFolder = {});
// Why name must not be written, or "" when it may: it is the log itself, or a
// file this run wrote already, whatever names either goes by.
std::u16string ForbiddenTarget(const std::u16string& name, const FileId& log, const std::vector<FileId>& writtenBefore);
