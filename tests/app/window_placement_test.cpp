#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, TheWholeFrameIsCentred) {
  struct Case {
    ScreenArea Area;
    FrameMargins Frame;
    ClientOrigin Expected;
  };
  const Case cases[] = {
      {{0, 0, 1024, 768}, {0, 0, 0, 0}, {272, 199}},         // no window manager
      {{0, 0, 1024, 768}, {4, 24, 4, 4}, {272, 209}},        // the frame spans 185 to 583
      {{0, 30, 1920, 1050}, {1, 30, 1, 1}, {720, 384}},      // a panel above the work area
      {{-1280, 0, 1280, 1024}, {8, 31, 8, 8}, {-880, 338}},  // a screen left of the first
      {{0, 0, 400, 300}, {0, 20, 0, 0}, {0, 20}},            // smaller: the title bar stays on it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentredClientOrigin(c.Area, 480, 370, c.Frame), c.Expected)
        << c.Area.X << "," << c.Area.Y << " " << c.Area.Width << "x" << c.Area.Height;
  }
}

}  // namespace
