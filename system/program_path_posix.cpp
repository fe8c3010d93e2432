/*
 * Reads the /proc/self/exe link to give the running program's path.
 */
#include <fcntl.h>
#include <unistd.h>

#include <climits>

#include "system/path_text.h"
#include "system/program_path.h"
#include "system/system_calls_posix.h"

std::u16string ProgramPath() {
  char path[PATH_MAX];
  const ssize_t n = sys::ReadLinkAt(AT_FDCWD, "/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return {};
  // readlink adds no terminating zero, so n alone bounds the text.
  return PathText(std::string_view(path, static_cast<size_t>(n)));
}
