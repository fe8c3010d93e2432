// The modal dialogs of the Windows program. They reach the window through this
// seam, so that tests answer them instead of a person.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/window_program.h"

using Dialogs = WindowDialogs<HWND>;

// The real dialogs, unless a test put others in their place.
Dialogs& ActiveDialogs();

std::vector<std::u16string> ChooseLogsWithFileDialog();
int32_t PickColorWithColorDialog(HWND owner, int32_t color, const std::u16string& title);
void ShowMessageBox(HWND owner, const std::u16string& message);
