// Where settings may live, as each system answers it: whether a file exists,
// whether the user may create files in a folder, whether a folder is an
// installed program's, and the user's own file for the settings.
#pragma once

#include <string>
#include <string_view>

bool SettingsFileExists(std::u16string_view path);
bool FolderWritable(std::u16string_view folder);
bool InstalledProgramFolder(std::u16string_view folder);
std::u16string UserSettingsPath();  // "" when the user's folders are unknown
