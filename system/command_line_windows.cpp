#include "system/wide_path_windows.h"
#include "system/program_arguments.h"

#include <shellapi.h>

#include <memory>

// A file of its own: the shell's parser brings its library, and whoever
// starts the program without asking for its command line (the batch
// converter takes wmain's) starts without that library.
std::vector<std::u16string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> list(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  std::vector<std::u16string> arguments;
  if (!list) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(TextOf(list.get()[i]));
  return arguments;
}
