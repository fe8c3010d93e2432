// The modal dialogs of the Windows program. They reach the window through this
// seam, so that tests answer them instead of a person.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

struct Dialogs {
  // The file-open dialog: a full path, or "" when cancelled.
  std::function<std::u16string()> ChooseLog;
  // The colour picker, opened with colour preselected (0x00BBGGRR): the chosen
  // colour, or -1 when cancelled.
  std::function<int32_t(HWND owner, int32_t color)> PickColor;
  // The one message the program shows: an export file that could not be written.
  std::function<void(HWND owner, const std::u16string& file, const std::u16string& reason)> ReportExportFailure;
};

// The real dialogs, unless a test put others in their place.
Dialogs& ActiveDialogs();

std::u16string ChooseLogWithFileDialog();
int32_t PickColorWithColorDialog(HWND owner, int32_t color);
void ReportExportFailureInMessageBox(HWND owner, const std::u16string& file, const std::u16string& reason);
