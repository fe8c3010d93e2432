// What Qt's accessibility does not know of this window's widgets: the window
// is a window, not a filler, a swatch is a button that can be pressed, and
// the announcer is a notification.
#pragma once

#include <QString>

class QWidget;

// The settings window's object name, by which it is known.
inline constexpr char kSettingsWindowName[] = "SettingsWindow";

// Once, before the first window is shown.
void InstallAccessibility();

// A widget that draws nothing, through which a screen reader is told what
// changed away from its focus: a notification shown anew with each text.
QWidget* MakeAnnouncer(QWidget* parent);
void Announce(QWidget* announcer, const QString& text);
