// A test's hand on the system's calls: counts every call made through the
// seam and makes one of them fail, at the Nth time it is made.
#pragma once

#include <array>
#include <cstddef>

#include "system/fault_seam.h"

// One plan at a time for the process, as there is one seam: its calls act on
// the plan that lives, as the hook does.
class FaultPlan {
 public:
  // Counts from now; no call fails until FailAt.
  FaultPlan();
  ~FaultPlan();
  FaultPlan(const FaultPlan&) = delete;
  FaultPlan& operator=(const FaultPlan&) = delete;

  // The nth call (from 1) of this kind, counted from now, does fault instead;
  // faults planned for other kinds stay planned, counted from now too.
  void FailAt(SystemCall call, int nth, Fault fault);
  // The nth call of this kind and every one after it fault: for calls that
  // threads make in an order no test can know.
  void FailFrom(SystemCall call, int nth, Fault fault);
  // Calls of this kind made since the plan began or FailAt was last called.
  int Count(SystemCall call) const;
  // Whether a planned fault has happened.
  bool Struck() const;
};

inline constexpr size_t kSystemCallKinds = static_cast<size_t>(SystemCall::Count);

constexpr std::array<SystemCall, kSystemCallKinds> EverySystemCall() {
  std::array<SystemCall, kSystemCallKinds> calls{};
  for (size_t i = 0; i < calls.size(); ++i) calls[i] = static_cast<SystemCall>(i);
  return calls;
}

inline constexpr std::array<SystemCall, kSystemCallKinds> kAllSystemCalls = EverySystemCall();
