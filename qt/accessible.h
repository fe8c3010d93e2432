// What Qt's accessibility does not know of the windows' widgets: the window
// is a window, not a filler, a swatch is a button that can be pressed, the
// announcer is a notification, and the preview is a list of channels.
#pragma once

#include <QString>

class QWidget;

// The settings window's object name, by which it is known.
inline constexpr char kSettingsWindowName[] = "SettingsWindow";

// The preview's list of channels and each channel in it, by their object names.
inline constexpr char kPreviewListName[] = "PreviewList";
inline constexpr char kPreviewChannelName[] = "PreviewChannel";

// Once, before the first window is shown.
void InstallAccessibility();

// A widget that draws nothing, through which a screen reader is told what
// changed away from its focus: a notification shown anew with each text.
QWidget* MakeAnnouncer(QWidget* parent);
void Announce(QWidget* announcer, const QString& text);
