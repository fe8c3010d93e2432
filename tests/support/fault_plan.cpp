/*
 * Process-wide counters behind the fault hook. Each call through the seam goes to Planned, which
 * bumps its kind's count. Planned returns the planned Fault when the count equals nth, or is past
 * nth with onwards set; otherwise it returns an empty Fault. The counters are atomics, so calls
 * from several threads may count and strike.
 */
#include "support/fault_plan.h"

#include <atomic>

namespace {

constexpr size_t kKinds = static_cast<size_t>(SystemCall::Count);
std::atomic<int> g_counts[kKinds];
std::atomic<int> g_nth[kKinds];       // 0: no fault planned for that kind
std::atomic<bool> g_onwards[kKinds];  // the nth and every call after it
Fault g_faults[kKinds];
std::atomic<bool> g_struck{false};

Fault Planned(SystemCall call) {
  const auto kind = static_cast<size_t>(call);
  const int made = g_counts[kind].fetch_add(1) + 1;
  const int nth = g_nth[kind].load();
  // With nth 3, calls 1 and 2 pass and call 3 faults; with onwards set, calls 4, 5 and later fault
  // too.
  if (nth == 0 || (made != nth && !(g_onwards[kind].load() && made > nth))) return {};
  g_struck.store(true);
  return g_faults[kind];
}

void ResetCounts() {
  for (std::atomic<int>& count : g_counts) count.store(0);
  g_struck.store(false);
}

}  // namespace

FaultPlan::FaultPlan() {
  for (std::atomic<int>& nth : g_nth) nth.store(0);
  for (std::atomic<bool>& onwards : g_onwards) onwards.store(false);
  ResetCounts();
  SetFaultHook(Planned);
}

FaultPlan::~FaultPlan() {
  // The hook is removed before the plan is cleared.
  SetFaultHook(nullptr);
  for (std::atomic<int>& nth : g_nth) nth.store(0);
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): the living plan's
void FaultPlan::FailAt(SystemCall call, int nth, Fault fault) {
  const auto kind = static_cast<size_t>(call);
  // nth is cleared before the fault changes and is set only at the end, so a call made in between
  // finds no plan rather than half of one.
  g_nth[kind].store(0);
  g_faults[kind] = fault;
  g_onwards[kind].store(false);
  // This resets the counts of every kind, so other planned faults count from now as well.
  ResetCounts();
  g_nth[kind].store(nth);
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): the living plan's
void FaultPlan::FailFrom(SystemCall call, int nth, Fault fault) {
  FailAt(call, nth, fault);
  g_onwards[static_cast<size_t>(call)].store(true);
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): the living plan's
int FaultPlan::Count(SystemCall call) const { return g_counts[static_cast<size_t>(call)].load(); }

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): the living plan's
bool FaultPlan::Struck() const { return g_struck.load(); }
