// Where the settings window goes: the whole window, its frame included, in
// the middle of the screen's work area. A window manager's frame is known
// only once the window is shown, so the window is placed again then.
#pragma once

struct ScreenArea {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

struct FrameMargins {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

struct ClientOrigin {
  int X = 0;
  int Y = 0;
  bool operator==(const ClientOrigin&) const = default;
};

// The top-left corner of the client area, so that the frame around a client
// of the given size is centred in area.
ClientOrigin CentredClientOrigin(const ScreenArea& area, int clientWidth, int clientHeight, const FrameMargins& frame);
