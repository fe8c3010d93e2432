// Paths for the wide Windows functions: our texts are already UTF-16. An
// absolute path gets the "\\?\" prefix, so that paths longer than MAX_PATH
// work; the system's messages come as texts.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

std::wstring WidePath(std::u16string_view path);
std::u16string TextOf(std::wstring_view wide);
std::u16string SystemMessage(DWORD error);
