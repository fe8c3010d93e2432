/*
 * Builds the window's status bar and keeps it laid out. Field 0 shows the log's name, shortened in
 * its middle to fit, with the full tip in a tooltip over that field. Field 1 holds a progress bar,
 * created as a child of the bar. The constructor places everything at the unscaled layout size.
 * ApplyScale then sets the font, size and parts, and calls ShowLogName to fit the name and move
 * the tooltip's area onto field 0.
 */
#include "win32/status_bar.h"

#include <commctrl.h>

#include <utility>

#include "app/window_layout.h"
#include "win32/win32_text.h"

namespace {

// MulDiv rounds to the nearest pixel; at 144 dpi, 20 becomes 30.
int Scaled(UINT dpi, int pixels) { return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

// The text with its middle replaced by "…" until it fits width pixels in dc.
std::wstring WithoutItsMiddle(HDC dc, const std::wstring& text, int width) {
  // A failed measurement counts as not fitting.
  const auto fits = [&](const std::wstring& shown) {
    SIZE size{};
    return GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size) != 0 && size.cx <= width;
  };
  if (fits(text)) return text;
  // Keeps keep characters in all, the extra one at the front: "abcdefgh" with keep 5 gives
  // "abc…gh".
  const auto cut = [&](size_t keep) {
    return text.substr(0, (keep + 1) / 2) + L"\u2026" + text.substr(text.size() - keep / 2);
  };
  // Binary search: low always fits (taken as so for 0) and high never does. It ends with the
  // longest cut that fits, or just "…" if even one character is too wide.
  size_t low = 0;  // kept characters that fit
  size_t high = text.size();
  while (low + 1 < high) {
    const size_t middle = (low + high) / 2;
    (fits(cut(middle)) ? low : high) = middle;
  }
  return cut(low);
}

}  // namespace

StatusBar::StatusBar(HWND window, std::wstring name, std::wstring tip, bool manyLines, int maximum,
                     AccessibleNames& names)
    : name_(std::move(name)), tip_(std::move(tip)) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  bar_ = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN, 0,
                         kWindowHeight - kStatusBarHeight, kWindowWidth, kStatusBarHeight, window, nullptr, instance,
                         nullptr);
  // Field 1 gets no text and no border; the progress bar covers it.
  SendMessageW(bar_, SB_SETTEXTW, 1 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(L""));
  // The whole name in a tooltip over its field, however much of it shows there.
  nameTip_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance, nullptr);
  // Several logs: a line for each in the tooltip.
  if (manyLines) SendMessageW(nameTip_, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN));
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // The tooltip watches the bar's mouse messages itself; its rect stays empty until ShowLogName
  // sets it.
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = bar_;
  tool.lpszText = tip_.data();
  SendMessageW(nameTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // A child of the bar, so field 1's rect from SB_GETRECT places it directly.
  progress_ =
      CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, bar_, nullptr, instance, nullptr);
  SendMessageW(progress_, PBM_SETRANGE32, 0, maximum);
  SendMessageW(progress_, PBM_SETPOS, 0, 0);
  names.Attach(bar_, AccessibleRole::StatusBar);
  names.Name(bar_, Wide(kStatusName) + L": " + name_);
  names.Attach(progress_, AccessibleRole::ProgressBar);
  names.Name(progress_, Wide(kProgressName));
}

void StatusBar::ApplyScale(HFONT font, UINT dpi, int clientWidth) {
  SendMessageW(bar_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetWindowPos(bar_, nullptr, 0, Scaled(dpi, kWindowHeight - kStatusBarHeight), clientWidth,
               Scaled(dpi, kStatusBarHeight), SWP_NOZORDER | SWP_NOACTIVATE);
  const int edges[] = {Scaled(dpi, kStatusNameWidth), Scaled(dpi, kStatusNameWidth + kProgressFieldWidth)};
  // The parts must be set before ShowLogName and SB_GETRECT read the fields' rects.
  SendMessageW(bar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
  ShowLogName(font, dpi);
  RECT field{};
  SendMessageW(bar_, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&field));
  SetWindowPos(progress_, nullptr, field.left, field.top, field.right - field.left, field.bottom - field.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void StatusBar::ShowProgress(int32_t position) {
  SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  // Repaints now instead of waiting for the event loop's WM_PAINT.
  UpdateWindow(progress_);
}

void StatusBar::ShowLogName(HFONT font, UINT dpi) {
  RECT field{};
  SendMessageW(bar_, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&field));
  HDC dc = GetDC(bar_);
  const HGDIOBJ old = SelectObject(dc, font);
  // The field's border and a little room on each side are not the text's.
  const int room = field.right - field.left - 2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi) - Scaled(dpi, 6);
  const std::wstring shown = WithoutItsMiddle(dc, name_, room);
  SelectObject(dc, old);
  ReleaseDC(bar_, dc);
  SendMessageW(bar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>((L"\t" + shown).c_str()));  // "\t": centred
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = bar_;
  tool.rect = field;
  SendMessageW(nameTip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}
