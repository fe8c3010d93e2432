#include "app/window_placement.h"

#include <algorithm>

ClientOrigin CentredClientOrigin(const ScreenArea& area, int clientWidth, int clientHeight, const FrameMargins& frame) {
  const int frameWidth = frame.left + clientWidth + frame.right;
  const int frameHeight = frame.top + clientHeight + frame.bottom;
  // On a screen smaller than the window its title bar stays on the screen.
  const int frameX = std::max(area.x, area.x + (area.width - frameWidth) / 2);
  const int frameY = std::max(area.y, area.y + (area.height - frameHeight) / 2);
  return {frameX + frame.left, frameY + frame.top};
}
