#include "app/window_placement.h"

#include <algorithm>

ClientOrigin CentredClientOrigin(const ScreenArea& area, int clientWidth, int clientHeight, const FrameMargins& frame) {
  const int frameWidth = frame.Left + clientWidth + frame.Right;
  const int frameHeight = frame.Top + clientHeight + frame.Bottom;
  // On a screen smaller than the window its title bar stays on the screen.
  const int frameX = std::max(area.X, area.X + (area.Width - frameWidth) / 2);
  const int frameY = std::max(area.Y, area.Y + (area.Height - frameHeight) / 2);
  return {frameX + frame.Left, frameY + frame.Top};
}
