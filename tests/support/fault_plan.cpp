#include "support/fault_plan.h"

#include <atomic>

namespace {

constexpr size_t kKinds = static_cast<size_t>(SystemCall::Count);
std::atomic<int> g_counts[kKinds];
std::atomic<int> g_target{-1};
std::atomic<int> g_nth{0};
std::atomic<bool> g_struck{false};
Fault g_fault;

Fault Planned(SystemCall call) {
  const auto kind = static_cast<size_t>(call);
  const int made = g_counts[kind].fetch_add(1) + 1;
  if (g_target.load() != static_cast<int>(kind) || made != g_nth.load()) return {};
  g_struck.store(true);
  return g_fault;
}

void ResetCounts() {
  for (std::atomic<int>& count : g_counts) count.store(0);
  g_struck.store(false);
}

}  // namespace

FaultPlan::FaultPlan() {
  g_target.store(-1);
  ResetCounts();
  SetFaultHook(Planned);
}

FaultPlan::~FaultPlan() {
  SetFaultHook(nullptr);
  g_target.store(-1);
}

void FaultPlan::FailAt(SystemCall call, int nth, Fault fault) {
  g_target.store(-1);
  ResetCounts();
  g_fault = fault;
  g_nth.store(nth);
  g_target.store(static_cast<int>(call));
}

int FaultPlan::Count(SystemCall call) const { return g_counts[static_cast<size_t>(call)].load(); }

bool FaultPlan::Struck() const { return g_struck.load(); }
