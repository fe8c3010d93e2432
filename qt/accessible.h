// What Qt's accessibility does not know of this window's widgets: the window
// is a window, not a filler, and a swatch is a button that can be pressed.
#pragma once

// The settings window's object name, by which it is known.
inline constexpr char kSettingsWindowName[] = "SettingsWindow";

// Once, before the first window is shown.
void InstallAccessibility();
