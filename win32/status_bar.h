// The window's status bar on Windows: the log's name, whole in a tooltip
// where its field is too narrow, and the export's progress bar.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "win32/accessible_names.h"

class StatusBar {
 public:
  // At the bottom of window: field 0 shows name, with tip in a tooltip
  // (manyLines: a line for each of several logs); field 1 a bar of 0 to maximum.
  StatusBar(HWND window, std::wstring name, std::wstring tip, bool manyLines, int maximum, AccessibleNames& names);
  StatusBar(const StatusBar&) = delete;
  StatusBar& operator=(const StatusBar&) = delete;

  // Placed along the bottom of a client area clientWidth wide at this scale, written in font.
  void ApplyScale(HFONT font, UINT dpi, int clientWidth);
  // Shows the bar at position, at once.
  void ShowProgress(int32_t position);

  HWND Bar() const { return bar_; }
  HWND Progress() const { return progress_; }
  HWND NameTip() const { return nameTip_; }

 private:
  void ShowLogName(HFONT font, UINT dpi);

  HWND bar_ = nullptr;
  HWND progress_ = nullptr;
  HWND nameTip_ = nullptr;
  std::wstring name_;  // field 0
  std::wstring tip_;   // its tooltip
};
