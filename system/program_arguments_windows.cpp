#include "system/wide_path_windows.h"
#include "system/program_arguments.h"

std::u16string ArgumentPath(std::u16string_view argument) {
  // Some file calls (ReplaceFileW) refuse relative names and forward slashes.
  if (argument.empty()) return {};
  const std::wstring given(argument.begin(), argument.end());
  const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::u16string(argument);
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return std::u16string(argument);
  full.resize(length);
  // The long name, where the file exists: the one the status bar and the exports show.
  const DWORD longSize = GetLongPathNameW(full.c_str(), nullptr, 0);
  if (longSize != 0) {
    std::wstring longName(longSize, L'\0');
    const DWORD longLength = GetLongPathNameW(full.c_str(), longName.data(), longSize);
    if (longLength != 0 && longLength < longSize) {
      longName.resize(longLength);
      return TextOf(longName);
    }
  }
  return TextOf(full);
}
