/*
 * Turns argv into texts on POSIX with PathText, so that no byte of a name is lost; paths pass
 * through unchanged.
 */
#include "system/program_arguments.h"

#include "system/path_text.h"

std::vector<std::u16string> ProgramArguments(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  // Index 0, the program's name, is skipped.
  for (int i = 1; i < argc; ++i) arguments.push_back(PathText(argv[i]));
  return arguments;
}

std::u16string ArgumentPath(std::u16string_view argument) { return std::u16string(argument); }
