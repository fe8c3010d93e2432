/*
 * Reads and writes an INI-style file kept as a flat list of comment, group and key entries in file
 * order, so a rewrite keeps comments and keys this program does not know. A store holds the
 * selected group's header index, or a pending name for a group the file lacks. Reads look only
 * between the selected header and the next one, and the first write into a pending group appends
 * its header. The order of calls is OpenSettings, SelectGroup, reads and writes, CloseSettings;
 * the file is written only if something was written and the mode allows it.
 */
#include "settings/settings_store.h"

#include "system/utf.h"

namespace {

using LineKind = SettingsEntry::LineKind;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Adds 32 to A to Z only, so letters beyond ASCII keep their case.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Group names and keys ignore the case of A to Z only.
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::u16string_view TrimBlanks(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::u16string DecodeSettingsText(std::string_view bytes) {
  // A leading UTF-8 byte-order mark selects UTF-8 for the rest.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return Utf8ToUtf16(bytes.substr(3));
  // Without the mark the file is Latin-1: every byte is the character of its number.
  std::u16string text;
  text.reserve(bytes.size());
  // The cast through unsigned char turns bytes from 128 to 255 into those code units, not negative
  // ones.
  for (char b : bytes) text.push_back(static_cast<unsigned char>(b));
  return text;
}

void ParseLine(std::u16string_view line, std::vector<SettingsEntry>& entries) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  if (line.empty()) return;
  // One space after ";" is dropped, matching the "; " that SettingsFileBytes writes, so a comment
  // comes back unchanged.
  if (line.front() == u';') {
    line.remove_prefix(1);
    if (!line.empty() && line.front() == u' ') line.remove_prefix(1);
    entries.push_back({LineKind::Comment, std::u16string(line), {}});
  } else if (line.front() == u'[') {
    line.remove_prefix(1);
    // The name runs up to "]", or to the line's end when there is none.
    entries.push_back({LineKind::Group, std::u16string(line.substr(0, line.find(u']'))), {}});
  } else {
    // A line without "=" is a key with an empty value; blanks at the value's end are kept here and
    // trimmed by ReadSettingText.
    const size_t equals = line.find(u'=');
    std::u16string_view key = line.substr(0, equals);
    while (!key.empty() && IsBlank(key.back())) key.remove_suffix(1);
    std::u16string_view value;
    if (equals != std::u16string_view::npos) {
      value = line.substr(equals + 1);
      while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    }
    entries.push_back({LineKind::Key, std::u16string(key), std::u16string(value)});
  }
}

// The entries of the selected group: from its header to the next one. With no
// group selected, the top section.
std::pair<size_t, size_t> GroupRange(const SettingsStore& store) {
  // Selected is the header's index, so keys start after it: with [Group A, Key x, Group B] and
  // Selected 0 the range is 1 to 2.
  const size_t begin = store.Selected ? *store.Selected + 1 : 0;
  size_t end = begin;
  while (end < store.Entries.size() && store.Entries[end].Kind != LineKind::Group) ++end;
  return {begin, end};
}

const SettingsEntry* FindKey(const SettingsStore& store, std::u16string_view key) {
  // A pending group is not in the file yet, so it has no keys.
  if (store.PendingGroup) return nullptr;
  const auto [begin, end] = GroupRange(store);
  for (size_t i = begin; i < end; ++i) {
    if (store.Entries[i].Kind == LineKind::Key && SameName(store.Entries[i].Name, key)) return &store.Entries[i];
  }
  return nullptr;
}

void WriteSetting(SettingsStore& store, std::u16string_view key, std::u16string value) {
  if (store.PendingGroup) {
    // A new group's header goes after all existing entries and becomes the selected one.
    store.Entries.push_back({LineKind::Group, std::move(*store.PendingGroup), {}});
    store.Selected = store.Entries.size() - 1;
    store.PendingGroup.reset();
  }
  const auto [begin, end] = GroupRange(store);
  size_t i = begin;
  while (i < end && !(store.Entries[i].Kind == LineKind::Key && SameName(store.Entries[i].Name, key))) ++i;
  if (i < end) {
    store.Entries[i].Name = std::u16string(key);  // the caller's letter case wins
    store.Entries[i].Value = std::move(value);
  } else {
    // A new key goes at the end of its group, just before the next header.
    store.Entries.insert(store.Entries.begin() + static_cast<std::ptrdiff_t>(end),
                         {LineKind::Key, std::u16string(key), std::move(value)});
  }
  store.Modified = true;
}

std::u16string DecimalText(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::vector<SettingsEntry> ParseSettings(std::string_view fileBytes) {
  const std::u16string text = DecodeSettingsText(fileBytes);
  std::vector<SettingsEntry> entries;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of(u"\r\n", start);
    ParseLine(std::u16string_view(text).substr(start, end == std::u16string::npos ? end : end - start), entries);
    if (end == std::u16string::npos) break;
    // "\r\n" thus ends one line; blank lines between are skipped, as ParseLine would drop them
    // anyway.
    start = text.find_first_not_of(u"\r\n", end);  // a run of CR and LF ends one line
    if (start == std::u16string::npos) break;
  }
  return entries;
}

std::string SettingsFileBytes(const std::vector<SettingsEntry>& entries) {
  // The file always starts with a UTF-8 byte-order mark and an empty line.
  std::string out = "\xEF\xBB\xBF\r\n";
  bool firstGroup = true;
  for (const SettingsEntry& e : entries) {
    switch (e.Kind) {
      case LineKind::Group:
        // A blank line precedes every group header but the first.
        if (!firstGroup) out += "\r\n";
        firstGroup = false;
        out += '[';
        AppendUtf8(out, e.Name);
        out += ']';
        break;
      case LineKind::Comment:
        out += "; ";
        AppendUtf8(out, e.Name);
        break;
      case LineKind::Key:
        AppendUtf8(out, e.Name);
        out += " = ";
        AppendUtf8(out, e.Value);
        break;
    }
    out += "\r\n";
  }
  return out;
}

bool OpenSettings(SettingsStore& store, std::u16string_view path, bool forWriting) {
  // Closing a store that is still open may write its file first.
  if (store.IsOpen) CloseSettings(store);
  store = SettingsStore{};
  store.IsOpen = true;
  store.Path = std::u16string(path);
  std::string bytes;
  switch (OpenSettingsFile(path, store.File, bytes, forWriting)) {
    case SettingsAccess::Writable:
      store.Mode = SettingsMode::ReadWrite;
      break;
    case SettingsAccess::ReadOnly:
      store.Mode = SettingsMode::ReadOnly;
      break;
    case SettingsAccess::Unavailable:
      // Only a store opened for writing may create the file when it is closed; for reading, a
      // missing file is simply read-only.
      store.Mode = forWriting ? SettingsMode::Absent : SettingsMode::ReadOnly;
      return false;
    case SettingsAccess::Unreadable:
      // It stands there: neither taken for missing nor written over.
      store.Mode = SettingsMode::ReadOnly;
      store.Refused = store.File.Problem;
      return false;
    case SettingsAccess::TooLarge:
      // Never a file this program wrote: left alone, neither read nor rewritten.
      store.Mode = SettingsMode::ReadOnly;
      store.Refused = u"larger than any settings file this program reads or writes (1 MiB)";
      return false;
  }
  // Entries are parsed only when the file was opened; in the other cases the store has none, and
  // reads give their fallbacks.
  store.Entries = ParseSettings(bytes);
  return true;
}

bool SelectGroup(SettingsStore& store, std::u16string_view name) {
  store.PendingGroup.reset();
  for (size_t i = 0; i < store.Entries.size(); ++i) {
    if (store.Entries[i].Kind == LineKind::Group && SameName(store.Entries[i].Name, name)) {
      store.Selected = i;
      return true;
    }
  }
  // A group that is not found deselects, so reads miss and the next write creates it.
  store.Selected.reset();
  store.PendingGroup = std::u16string(name);
  return false;
}

int32_t ReadSettingInt(const SettingsStore& store, std::u16string_view key, int32_t fallback) {
  const SettingsEntry* entry = FindKey(store, key);
  if (entry == nullptr) return fallback;
  // Decimal digits only, after an optional sign; no digits read as 0.
  std::u16string_view v = entry->Value;
  while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
  bool negative = false;
  if (!v.empty() && (v.front() == u'+' || v.front() == u'-')) {
    negative = v.front() == u'-';
    v.remove_prefix(1);
  }
  uint32_t value = 0;  // beyond 32 bits the number wraps around
  for (char16_t c : v) {
    // Digits are read up to the first other character: "12ab" gives 12, and "" or "x" give 0.
    if (c < u'0' || c > u'9') break;
    value = value * 10 + static_cast<uint32_t>(c - u'0');
  }
  // Unsigned negation: "-5" gives 4294967291, which the cast turns into -5.
  if (negative) value = 0 - value;
  return static_cast<int32_t>(value);
}

std::u16string ReadSettingText(const SettingsStore& store, std::u16string_view key, std::u16string_view fallback) {
  const SettingsEntry* entry = FindKey(store, key);
  // The fallback is returned as given, untrimmed.
  return std::u16string(entry == nullptr ? fallback : TrimBlanks(entry->Value));
}

void WriteSettingInt(SettingsStore& store, std::u16string_view key, int32_t value) {
  WriteSetting(store, key, DecimalText(value));
}

void WriteSettingText(SettingsStore& store, std::u16string_view key, std::u16string_view value) {
  WriteSetting(store, key, std::u16string(value));
}

bool CloseSettings(SettingsStore& store, std::u16string* why) {
  bool ok = true;
  std::u16string reason;
  // Only a file this run held open for writing is replaced; where none was
  // found one is created, and a file that appeared meanwhile is left alone.
  if (store.IsOpen && store.Modified && store.Mode == SettingsMode::ReadWrite) {
    ok = ReplaceSettingsFile(store.File, store.Path, SettingsFileBytes(store.Entries), reason);
  } else if (store.IsOpen && store.Modified && store.Mode == SettingsMode::Absent) {
    ok = CreateSettingsFile(store.Path, SettingsFileBytes(store.Entries), reason);
  }
  // why is emptied when nothing had to be written.
  if (why != nullptr) *why = std::move(reason);
  CloseSettingsFile(store.File);
  // The store is reset, so it reads as closed afterwards.
  store = SettingsStore{};
  return ok;
}
