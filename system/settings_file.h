// The settings file on disk. One implementation per platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "system/native_file.h"

struct AtomicFile;

// What a settings file was like when it was read: a save finds out whether
// another program changed it since.
struct SettingsStamp {
  int64_t Size = -1;
  int64_t Seconds = 0;
  int64_t Nanoseconds = 0;
  bool operator==(const SettingsStamp&) const = default;
};

struct SettingsFile {
  FileHandle File;  // held open for writing; closing it ends the hold
  SettingsStamp Read;
  std::u16string Problem;  // why a file that stands there could not be read
};

enum class SettingsAccess { Writable, ReadOnly, Unavailable, Unreadable, TooLarge };

// Larger than any settings file the program reads or writes (nine groups of
// six keys, and whatever a user adds by hand): such a file is neither read
// nor written, and a save that would make one writes nothing.
inline constexpr int64_t kMaxSettingsBytes = int64_t{1} << 20;

// Opens an existing settings file and reads it whole into bytes. Writable:
// opened for writing and held so that no other copy of the program writes it
// meanwhile. ReadOnly: it cannot be written, another copy holds it, or it
// was not opened forWriting (then nothing holds it). Unavailable: missing.
// Unreadable: something stands there that is no regular file or cannot be
// read (why in file.Problem). TooLarge: above kMaxSettingsBytes.
SettingsAccess OpenSettingsFile(std::u16string_view path, SettingsFile& file, std::string& bytes,
                                bool forWriting = true);

// Replaces the file held open as Writable, found at path (through the
// symbolic links the save may follow, atomic_file.h), by bytes, keeping its
// permissions. False, with the old file as it was and why, on any failure,
// when path no longer leads to the file held, when another program changed
// it since it was read, or when bytes are more than kMaxSettingsBytes.
// Where the system cannot
// replace a file held open (Windows), the hold ends just before.
bool ReplaceSettingsFile(SettingsFile& held, std::u16string_view path, const std::string& bytes, std::u16string& why);

// Creates the file at path (through the links the save may follow) with
// bytes, only where nothing stands: an existing file, device or FIFO is left
// alone. The folder of path itself is created when missing, never the folder
// of a link's target.
bool CreateSettingsFile(std::u16string_view path, const std::string& bytes, std::u16string& why);

// What each system gives the settings file (the platform files).
namespace settings_file {
// Whether name leads to the file held.
bool HeldFileIsAt(const FileHandle& held, const NativeName& name);
// Whether the file about to be replaced is the file held.
bool HeldFileIsTarget(const FileHandle& held, const AtomicFile& file);
// The held file as it is now; Size -1 when the system does not say.
SettingsStamp StampOf(const FileHandle& held);
// The hold ends where the system replaces no file held open.
void ReleaseBeforeReplacing(SettingsFile& held);
// Creates the missing folders of a folder name; false when one cannot be made.
bool MakeFolders(const NativeName& folder);
}  // namespace settings_file

void CloseSettingsFile(SettingsFile& file);
