// A test's hand on the system's calls: counts every call made through the
// seam and makes one of them fail, at the Nth time it is made.
#pragma once

#include <array>
#include <cstddef>

#include "system/fault_seam.h"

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
  // Calls of this kind made since the plan began or FailAt was last called.
  int Count(SystemCall call) const;
  // Whether a planned fault has happened.
  bool Struck() const;
};

inline constexpr std::array<SystemCall, static_cast<size_t>(SystemCall::Count)> kAllSystemCalls = [] {
  std::array<SystemCall, static_cast<size_t>(SystemCall::Count)> calls{};
  for (size_t i = 0; i < calls.size(); ++i) calls[i] = static_cast<SystemCall>(i);
  return calls;
}();
