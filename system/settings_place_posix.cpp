#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "system/path_text.h"
#include "system/settings_place.h"

namespace {

std::string Canonical(const std::string& folder) {
  char resolved[PATH_MAX];
  return realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved) : folder;
}

}  // namespace

bool SettingsFileExists(std::u16string_view path) {
  struct stat st {};
  return lstat(PathBytes(path).c_str(), &st) == 0;
}

bool FolderWritable(std::u16string_view folder) {
  return access(PathBytes(folder).c_str(), W_OK | X_OK) == 0;
}

bool InstalledProgramFolder(std::u16string_view folder) {
  // The bin folders this build installs into: by "cmake --install" and by its package.
  const std::string here = Canonical(PathBytes(folder.empty() ? u"." : folder));
  for (const char* installed : {QUARN2DIF_INSTALL_BINDIR, QUARN2DIF_PACKAGE_BINDIR}) {
    if (here == Canonical(installed)) return true;
  }
  return false;
}

std::u16string UserSettingsPath() {
  // The XDG base directories: $XDG_CONFIG_HOME, by default ~/.config; the home
  // folder from the password database when HOME is not set.
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else if (home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.config";
  } else {
    const passwd* user = getpwuid(getuid());
    if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/') return {};
    base = std::string(user->pw_dir) + "/.config";
  }
  return PathText(base + "/quarn2dif/quarn2dif.ini");
}
