// Temporaries of our own, beside the files they become. A temporary's name is
// short and of a fixed form, ".quarn2dif-PID-N.tmp", so that a final name of
// any legal length can be written, and a temporary that a killed run left
// behind is recognised by the next run in that folder and removed. Names are
// the system's own (bytes on Linux); only the platform files use this.
#pragma once

#include "convert/native_file.h"

// Creates a new temporary in folder ("" or ending in a separator) with the
// given permissions (POSIX mode bits; ignored on Windows); its handle, not
// open on failure. The name is kept so that RemoveTemporariesNow can remove it.
NativeHandle CreateTemporary(const NativeName& folder, unsigned mode, NativeName& name);
// The temporary was renamed or removed: forget its name.
void ForgetTemporary(const NativeName& name);
// Removes the temporaries in folder whose process is gone.
void RemoveStaleTemporaries(const NativeName& folder);
// Removes every temporary this process holds now; safe in a signal handler.
void RemoveTemporariesNow();
