#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "system/path_text.h"
#include "system/system_calls_posix.h"
#include "system/settings_place.h"

namespace {

std::string Canonical(const std::string& folder) {
  char resolved[PATH_MAX];
  return realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved) : folder;
}

}  // namespace

bool SettingsFileExists(std::u16string_view path) {
  struct stat st {};
  return sys::LinkStat(PathBytes(path).c_str(), &st) == 0;
}

bool FolderWritable(std::u16string_view folder) { return sys::Access(PathBytes(folder).c_str(), W_OK | X_OK) == 0; }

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
  // Nothing in the program changes its environment.
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");  // NOLINT(concurrency-mt-unsafe)
  const char* home = std::getenv("HOME");               // NOLINT(concurrency-mt-unsafe)
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else if (home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.config";
  } else {
    passwd entry{};
    passwd* user = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &user) != 0 || user == nullptr ||
        user->pw_dir == nullptr || user->pw_dir[0] != '/') {
      return {};
    }
    base = std::string(user->pw_dir) + "/.config";
  }
  return PathText(base + "/quarn2dif/quarn2dif.ini");
}
