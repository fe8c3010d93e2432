// The settings file on disk. One implementation per platform.
#pragma once

#include <string>
#include <string_view>

#include "system/native_file.h"

struct SettingsFile {
  FileHandle File;  // held open for writing; closing it ends the hold
};

enum class SettingsAccess { Writable, ReadOnly, Unavailable };

// Opens an existing settings file and reads it whole into bytes. Writable:
// opened for writing and held so that no other copy of the program writes it
// meanwhile. ReadOnly: it cannot be written, another copy holds it, or it
// was not opened forWriting (then nothing holds it). Unavailable: missing,
// not a regular file, or unreadable.
SettingsAccess OpenSettingsFile(std::u16string_view path, SettingsFile& file, std::string& bytes,
                                bool forWriting = true);

// Replaces the file held open as Writable, found at path (at the end of a
// chain of symbolic links), by bytes: they go to a temporary in the same
// folder, which is flushed and renamed over the file, keeping its
// permissions. False, with the old file as it was, on any failure or when
// path no longer leads to the file held. Where the system cannot replace a
// file held open (Windows), the hold ends just before.
bool ReplaceSettingsFile(SettingsFile& held, std::u16string_view path, const std::string& bytes);

// Creates the file at path (at the end of a chain of symbolic links) with
// bytes, only where nothing stands: an existing file, device or FIFO is left
// alone. The folder of path itself is created when missing, never the folder
// of a link's target.
bool CreateSettingsFile(std::u16string_view path, const std::string& bytes);

void CloseSettingsFile(SettingsFile& file);
