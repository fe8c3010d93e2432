// The events a window hands on, recorded and printed readably.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "app/window_presenter.h"

inline void PrintTo(const WindowEvent& e, std::ostream* os) {
  static const char* const kinds[] = {"Click", "Edit", "ColourKey", "Escape", "Closed"};
  *os << kinds[static_cast<int>(e.What)] << "(" << e.Id << (e.Checked ? ", checked" : "") << ")";
}

// Takes the place of the presenter: what the window forwards, in order.
struct EventRecord {
  std::vector<WindowEvent> Seen;
  auto Taker() {
    return [this](const WindowEvent& e) { Seen.push_back(e); };
  }
  // What came since the last call.
  std::vector<WindowEvent> Take() { return std::exchange(Seen, {}); }
};

// What a user does to a window, and the events it should forward.
struct ForwardCase {
  const char* What;
  std::function<void()> Act;
  std::vector<WindowEvent> Forwarded;
};

// A call of the view, how its drawing is seen, and the events that drawing
// forwards (a field's text changed is an edit, whoever changed it).
struct DrawCase {
  const char* What;
  std::function<void()> Call;
  std::function<bool()> Shown;
  std::vector<WindowEvent> Forwarded;
};

inline void ExpectEach(EventRecord& events, const std::vector<ForwardCase>& cases) {
  for (const ForwardCase& c : cases) {
    c.Act();
    EXPECT_EQ(events.Take(), c.Forwarded) << c.What;
  }
}

inline void ExpectEach(EventRecord& events, const std::vector<DrawCase>& cases) {
  for (const DrawCase& c : cases) {
    c.Call();
    EXPECT_TRUE(c.Shown()) << c.What;
    EXPECT_EQ(events.Take(), c.Forwarded) << c.What;
  }
}
