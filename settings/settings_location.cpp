/*
 * Prefers the path beside the program when a file is there, or when its folder is writable and not
 * an installed folder; otherwise the user's settings path, unless that is empty.
 */
#include "settings/settings_location.h"

#include "convert/path_ops.h"
#include "settings/channel_settings.h"

std::u16string ChooseSettingsPath(std::u16string_view programPath) {
  std::u16string beside = SettingsPath(programPath);
  if (SettingsFileExists(beside)) return beside;
  const std::u16string folder = DirectoryOf(programPath);
  if (!InstalledProgramFolder(folder) && FolderWritable(folder.empty() ? u"." : folder)) return beside;
  const std::u16string user = UserSettingsPath();
  return user.empty() ? beside : user;
}
