// Holds the export where a test must act: the first write made through the
// seam waits until the test says it has acted, or ten seconds pass.
#pragma once

#include <atomic>

class FirstWriteHold {
 public:
  FirstWriteHold();   // from now, the first write waits
  ~FirstWriteHold();  // the seam is free again
  FirstWriteHold(const FirstWriteHold&) = delete;
  FirstWriteHold& operator=(const FirstWriteHold&) = delete;

  // Whether a write is waiting or has waited.
  bool Reached() const { return reached_; }
  // Lets the write go on.
  void Release() { released_ = true; }
  // Whether Release came while the write was waiting, not after it gave up.
  bool ReleasedWhileHeld() const { return releasedWhileHeld_; }

 private:
  friend struct WriteHoldHook;
  std::atomic<bool> reached_{false};
  std::atomic<bool> released_{false};
  std::atomic<bool> releasedWhileHeld_{false};
};
