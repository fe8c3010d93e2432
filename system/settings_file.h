// The settings file on disk. One implementation per platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "system/native_file.h"

struct SettingsFile {
  FileHandle File;  // held open for writing; closing it ends the hold
};

enum class SettingsAccess { Writable, ReadOnly, Unavailable, TooLarge };

// Larger than any settings file the program writes (nine groups of six keys,
// and whatever a user adds by hand): such a file is neither read nor written.
inline constexpr int64_t kMaxSettingsBytes = int64_t{1} << 20;

// Opens an existing settings file and reads it whole into bytes. Writable:
// opened for writing and held so that no other copy of the program writes it
// meanwhile. ReadOnly: it cannot be written, another copy holds it, or it
// was not opened forWriting (then nothing holds it). Unavailable: missing,
// not a regular file, or unreadable. TooLarge: above kMaxSettingsBytes.
SettingsAccess OpenSettingsFile(std::u16string_view path, SettingsFile& file, std::string& bytes,
                                bool forWriting = true);

// Replaces the file held open as Writable, found at path (through the
// symbolic links the save may follow, atomic_file.h), by bytes, keeping its
// permissions. False, with the old file as it was and why, on any failure or
// when path no longer leads to the file held. Where the system cannot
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
// The hold ends where the system replaces no file held open.
void ReleaseBeforeReplacing(SettingsFile& held);
// Creates the missing folders of a folder name; false when one cannot be made.
bool MakeFolders(const NativeName& folder);
}  // namespace settings_file

void CloseSettingsFile(SettingsFile& file);
