// Where the settings file lives. Beside the program when one stands there
// already, or when the program is a portable copy: its folder is writable and
// is not the bin folder the build installs into. Otherwise, for an installed
// program, in the user's configuration folder: root's settings then never
// land in /usr/bin, and nothing is forgotten between runs.
#pragma once

#include <string>
#include <string_view>

#include "system/settings_place.h"

std::u16string ChooseSettingsPath(std::u16string_view programPath);
