// Where the settings file lives. Beside the program when one stands there
// already, or when the program is a portable copy: its folder is writable and
// is not the bin folder the build installs into. Otherwise, for an installed
// program, in the user's configuration folder: root's settings then never
// land in /usr/bin, and nothing is forgotten between runs.
#pragma once

#include <string>
#include <string_view>

std::u16string ChooseSettingsPath(std::u16string_view programPath);

// The platform's part: whether a file exists, whether the user may create
// files in a folder, and the user's own file for the settings.
bool SettingsFileExists(std::u16string_view path);
bool FolderWritable(std::u16string_view folder);
bool InstalledProgramFolder(std::u16string_view folder);
std::u16string UserSettingsPath();  // "" when the user's folders are unknown
