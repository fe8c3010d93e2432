// The running program's own file.
#pragma once

#include <string>

// Its full path, or "" when unknown.
std::u16string ProgramPath();
