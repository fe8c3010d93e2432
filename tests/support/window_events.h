// The events a window hands on, recorded and printed readably.
#pragma once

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
