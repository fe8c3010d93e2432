/*
 * Pauses the first write that passes through the fault seam, through a static pointer to the
 * single live hold.
 */
#include "support/write_hold.h"

#include <chrono>
#include <thread>

#include "system/fault_seam.h"

// The seam takes a plain function: it finds the one hold there is here.
struct WriteHoldHook {
  static inline FirstWriteHold* Hold = nullptr;

  static Fault Before(SystemCall call) {
    FirstWriteHold& hold = *Hold;
    // Only the first Write call sees reached_ false, so it alone waits; every other call passes
    // with no fault.
    if (call != SystemCall::Write || hold.reached_.exchange(true)) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!hold.released_ && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Read after the wait, so a timeout leaves this false.
    hold.releasedWhileHeld_ = hold.released_.load();
    return {};
  }
};

FirstWriteHold::FirstWriteHold() {
  WriteHoldHook::Hold = this;
  SetFaultHook(WriteHoldHook::Before);
}

FirstWriteHold::~FirstWriteHold() {
  SetFaultHook(nullptr);
  WriteHoldHook::Hold = nullptr;
}
