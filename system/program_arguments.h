// The program's command line, as texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The arguments after the program's name: on Linux argv's bytes kept
// losslessly; on Windows the UTF-16 command line (argc and argv unused).
std::vector<std::u16string> ProgramArguments(int argc, char** argv);

// A path named on the command line, as the file calls need it: on Windows
// made absolute, with backslashes and its long name (a shortcut in "Send to"
// may pass short ones); on Linux as it is.
std::u16string ArgumentPath(std::u16string_view argument);
