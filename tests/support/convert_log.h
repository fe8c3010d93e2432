// A log read and exported as "Convert" does it with the defaults and nothing
// typed; a failed read gives a failed result.
#pragma once

#include <string>
#include <vector>

#include "app/program_state.h"
#include "support/temp_dir.h"

ExportResult ConvertAsTheProgram(const std::string& logPath);

// A log whose header names the given data columns, with rows data lines
// (and the unfinished line after them that is never used); its path.
std::string WriteLog(const TempDir& dir, const std::string& name, const std::vector<std::string>& columns, int rows);
