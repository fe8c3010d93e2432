// Every call the platform files make to the system passes through here, so
// that a test can make any one of them fail: with any error, short, or
// having done nothing, at the Nth time it is made.
#pragma once

#include <cstdint>

enum class SystemCall : uint8_t {
  Open,        // a file, a folder or a process opened
  Read,        // bytes read, a folder listed
  Write,       // bytes written
  Sync,        // a file or a folder made durable
  Close,       // a handle closed (it is closed even when the close fails)
  Rename,      // a name given, replacing or not
  Link,        // a second name for a file
  Remove,      // a name removed
  SetMode,     // permissions or attributes set
  SetOwner,    // owner and group set
  Status,      // what stands at a name or behind a handle
  Lock,        // a hold on a file
  MakeFolder,  // a folder made
  Signal,      // a process asked whether it is there
  Count
};

struct Fault {
  enum class Kind : uint8_t {
    None,   // the call is made as asked
    Error,  // it fails with Error, having done nothing
    Short,  // a read or write moves fewer bytes than asked, at least one
    Zero,   // a read or write moves nothing and reports no error
  };
  Kind What = Kind::None;
  int Error = 0;  // errno on POSIX, a system error code on Windows
};

// Asked before every call, on any thread and inside signal handlers, so it
// must be async-signal-safe. With none installed every call goes through.
using FaultHook = Fault (*)(SystemCall call);
void SetFaultHook(FaultHook hook);
Fault FaultBefore(SystemCall call);
const char* SystemCallName(SystemCall call);
