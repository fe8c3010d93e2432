/*
 * Prepares UTF-16 texts for the wide Windows calls. Absolute drive and UNC paths get the
 * extended-length prefix, with slashes turned into backslashes, and other paths pass unchanged.
 * Texts convert between wchar_t and char16_t unit by unit, and error codes become trimmed system
 * messages.
 */
#include "system/wide_path_windows.h"

std::wstring WidePath(std::u16string_view path) {
  std::wstring wide(path.begin(), path.end());
  const bool drive = wide.size() >= 3 && wide[1] == L':' && (wide[2] == L'\\' || wide[2] == L'/');
  const bool unc = wide.size() >= 2 && (wide[0] == L'\\' || wide[0] == L'/') && (wide[1] == L'\\' || wide[1] == L'/');
  // Paths that are already prefixed, and relative paths, are returned as they are.
  if (wide.rfind(L"\\\\?\\", 0) == 0 || (!drive && !unc)) return wide;
  // Behind the prefix the system takes the path as it stands: no "/" allowed.
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  // For example, C:/a becomes \\?\C:\a, and \\server\share becomes \\?\UNC\server\share with its
  // two leading separators dropped.
  return drive ? L"\\\\?\\" + wide : L"\\\\?\\UNC\\" + wide.substr(2);
}

std::u16string TextOf(std::wstring_view wide) { return std::u16string(wide.begin(), wide.end()); }

std::u16string SystemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n > 0 && buffer != nullptr ? std::wstring(buffer, n) : L"error " + std::to_wstring(error);
  if (buffer != nullptr) LocalFree(buffer);
  // Strips trailing line breaks, spaces and periods.
  while (!text.empty() &&
         (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  return TextOf(text);
}
