// The modal dialogs of the Windows program. They reach the window through this
// seam, so that tests answer them instead of a person.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Dialogs {
  // The file-open dialog: the chosen logs' full paths, none when cancelled.
  std::function<std::vector<std::u16string>()> ChooseLogs;
  // The colour picker, opened with colour preselected (0x00BBGGRR): the chosen
  // colour, or -1 when cancelled.
  std::function<int32_t(HWND owner, int32_t color)> PickColor;
  // A message box: what could not be converted, or the command line's answer.
  std::function<void(HWND owner, const std::u16string& message)> ShowMessage;
};

// The real dialogs, unless a test put others in their place.
Dialogs& ActiveDialogs();

std::vector<std::u16string> ChooseLogsWithFileDialog();
int32_t PickColorWithColorDialog(HWND owner, int32_t color);
void ShowMessageBox(HWND owner, const std::u16string& message);
