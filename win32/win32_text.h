// Texts cross between the core (UTF-16 code units) and Win32 unchanged:
// wchar_t is 16 bits wide on Windows.
#pragma once

#include <string>
#include <string_view>

inline std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

inline std::u16string Text(std::wstring_view wide) { return std::u16string(wide.begin(), wide.end()); }
