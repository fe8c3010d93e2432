#include <unistd.h>

#include <climits>

#include "system/path_text.h"
#include "system/program_path.h"

std::u16string ProgramPath() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return {};
  return PathText(std::string_view(path, static_cast<size_t>(n)));
}
