/*
 * FaultBefore asks the hook set by SetFaultHook what Fault a system call should meet, and gives a
 * default Fault when no hook is set. SystemCallName gives each call's name.
 */
#include "system/fault_seam.h"

#include <atomic>

namespace {

std::atomic<FaultHook> g_hook{nullptr};
static_assert(std::atomic<FaultHook>::is_always_lock_free);

}  // namespace

void SetFaultHook(FaultHook hook) { g_hook.store(hook); }

Fault FaultBefore(SystemCall call) {
  const FaultHook hook = g_hook.load();
  return hook == nullptr ? Fault{} : hook(call);
}

const char* SystemCallName(SystemCall call) {
  static constexpr const char* kNames[] = {"open",   "read", "write",       "sync",     "close",
                                           "rename", "link", "remove",      "set mode", "set owner",
                                           "status", "lock", "make folder", "signal"};
  // Adding a SystemCall without adding its name here fails to compile.
  static_assert(std::size(kNames) == static_cast<size_t>(SystemCall::Count));
  return kNames[static_cast<size_t>(call)];
}
