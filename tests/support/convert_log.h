// A log read and exported as "Convert" does it with the defaults and nothing
// typed; a failed read gives a failed result.
#pragma once

#include <string>

#include "app/program_state.h"

ExportResult ConvertAsTheProgram(const std::string& logPath);
