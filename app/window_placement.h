// Where the settings window goes: the whole window, its frame included, in
// the middle of the screen's work area. A window manager's frame is known
// only once the window is shown, so the window is placed again then.
#pragma once

struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct FrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct ClientOrigin {
  int x = 0;
  int y = 0;
  bool operator==(const ClientOrigin&) const = default;
};

// The top-left corner of the client area, so that the frame around a client
// of the given size is centred in area.
ClientOrigin CentredClientOrigin(const ScreenArea& area, int clientWidth, int clientHeight, const FrameMargins& frame);
