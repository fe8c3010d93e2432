// The keeper of an ini-style settings file: reads it whole into an ordered
// list of entries, answers reads and takes writes by group and key, and when
// it closes writes every entry back, the ones it never touched included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/settings_file.h"

enum class SettingsMode {
  ReadWrite,  // ours to rewrite; held so that a second copy of the program cannot
  ReadOnly,   // its values are used, it is never written
  Absent,     // missing; created at close when something was written
};

struct SettingsEntry {
  enum class LineKind { Group, Comment, Key };
  LineKind Kind = LineKind::Key;
  std::u16string Name;  // the group's name, the comment's text or the key
  std::u16string Value;
};

struct SettingsStore {
  bool IsOpen = false;
  SettingsMode Mode = SettingsMode::Absent;
  SettingsFile File;
  std::u16string Path;
  std::vector<SettingsEntry> Entries;
  std::optional<size_t> Selected;  // index of the selected group's header
  std::optional<std::u16string> PendingGroup;
  bool Modified = false;
  std::u16string Refused;  // why a file that stands there is neither read nor written
};

// True in ReadWrite and ReadOnly mode, false when the file is absent. Not
// forWriting, the file is only read: nothing holds it, and it is never written.
bool OpenSettings(SettingsStore& store, std::u16string_view path, bool forWriting = true);
bool SelectGroup(SettingsStore& store, std::u16string_view name);
int32_t ReadSettingInt(const SettingsStore& store, std::u16string_view key, int32_t fallback);
std::u16string ReadSettingText(const SettingsStore& store, std::u16string_view key, std::u16string_view fallback);
void WriteSettingInt(SettingsStore& store, std::u16string_view key, int32_t value);
void WriteSettingText(SettingsStore& store, std::u16string_view key, std::u16string_view value);
// Writes the file when something was written and the mode allows it; false
// only when such a write failed (the old file is then kept as it was), with
// why.
bool CloseSettings(SettingsStore& store, std::u16string* why = nullptr);

// The two halves of the store's file handling, for tests and fuzzing.
std::vector<SettingsEntry> ParseSettings(std::string_view fileBytes);
std::string SettingsFileBytes(const std::vector<SettingsEntry>& entries);
