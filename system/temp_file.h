// Temporaries of our own, beside the files they become. A temporary's name is
// short and of a fixed form (temp_name.h), so that a final name of any legal
// length can be written, and a temporary that a killed run left behind is
// recognised by a later run in that folder and removed. Names are the
// system's own (bytes on Linux); only the platform files use this.
#pragma once

#include <cstdint>
#include <functional>

#include "system/native_file.h"
#include "system/temp_name.h"

// Creates a new temporary with the given permissions (POSIX mode bits;
// ignored on Windows) in the open folder where the system has folder handles
// (name is then its name within it), else in folderName ("" or ending in a
// separator; name is then whole). Its handle, not open on failure. Handle
// and name are kept so that RemoveTemporariesNow can remove it; once that
// has begun, none is made.
NativeHandle CreateTemporary(const FileHandle& folder, const NativeName& folderName, unsigned mode, NativeName& name);
// Its handle is about to be closed: from now on only the name is removed.
void ForgetTemporaryHandle(const NativeName& name);
// The temporary was closed and renamed or removed: forget it.
void ForgetTemporary(const NativeName& name);
// Removes the temporaries in folder that are certainly left behind: made by a
// process of this machine and process space that has ended, or by anyone and
// untouched for a day.
void RemoveStaleTemporaries(const NativeName& folder);
// Closes and removes every temporary this process holds now (a file system
// that will not remove an open file is no exception); safe in a signal
// handler.
void RemoveTemporariesNow();
// Who this process is, in the names of its temporaries.
TemporaryOwner ThisProcessOwner();

// What each system gives the sweep of left-behind temporaries, which is the
// same on both.
struct FolderEntry {
  NativeName Name;
  std::function<int64_t()> PlainFileAge;  // seconds since last written; -1 for anything but a plain file
  std::function<void()> Remove;
};
// Calls each with every entry of folder ("" or ending in a separator).
void ListFolderEntries(const NativeName& folder, const std::function<void(const FolderEntry&)>& each);
// What this system can tell of the process that made a temporary here.
Maker MakerOf(const TemporaryOwner& owner);
