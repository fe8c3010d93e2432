#include "win32/dialogs.h"

#include <commdlg.h>

#include <cwchar>
#include <vector>

#include "app/window_layout.h"
#include "win32/win32_text.h"

Dialogs& ActiveDialogs() {
  static Dialogs dialogs{ChooseLogsWithFileDialog, PickColorWithColorDialog, ShowMessageBox};
  return dialogs;
}

std::vector<std::u16string> ChooseLogsWithFileDialog() {
  // "CSV" shown, "*.csv" matched: a filter is two texts, the list ends with an empty one.
  std::wstring filter = Wide(kLogFilterName);
  filter.push_back(L'\0');
  filter += Wide(kLogFilterPattern);
  filter.push_back(L'\0');
  const std::wstring title = Wide(kLogDialogTitle);
  std::vector<wchar_t> path(1 << 20, L'\0');  // long paths, and many logs
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrTitle = title.c_str();
  // One log or several; a typed path is taken when its folder exists, even if
  // the file does not; the dialog leaves the program's current folder alone.
  dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (GetOpenFileNameW(&dialog) == FALSE) return {};
  // One log: its full path. Several: the folder, then each name, each ended by a 0.
  const std::wstring first(path.data());
  const wchar_t* name = path.data() + first.size() + 1;
  if (*name == L'\0') return {Text(first)};
  const std::wstring folder = first.back() == L'\\' ? first : first + L'\\';
  std::vector<std::u16string> logs;
  for (; *name != L'\0'; name += std::wcslen(name) + 1) logs.push_back(Text(folder + name));
  return logs;
}

int32_t PickColorWithColorDialog(HWND owner, int32_t color, const std::u16string& title) {
  // The current colour is preselected and fills the first custom slot.
  COLORREF custom[16] = {};
  custom[0] = static_cast<COLORREF>(color);
  const std::wstring caption = Wide(title);
  CHOOSECOLORW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.rgbResult = static_cast<COLORREF>(color);
  dialog.lpCustColors = custom;
  // The title names the row, so that a screen reader says whose colour it is.
  dialog.Flags = CC_RGBINIT | CC_ANYCOLOR | CC_ENABLEHOOK;
  dialog.lCustData = reinterpret_cast<LPARAM>(caption.c_str());
  dialog.lpfnHook = [](HWND picker, UINT message, WPARAM /*wParam*/, LPARAM lParam) -> UINT_PTR {
    if (message == WM_INITDIALOG) {
      SetWindowTextW(picker,
                     reinterpret_cast<const wchar_t*>(reinterpret_cast<const CHOOSECOLORW*>(lParam)->lCustData));
    }
    return 0;
  };
  if (ChooseColorW(&dialog) == FALSE) return -1;
  return static_cast<int32_t>(dialog.rgbResult & 0x00FFFFFF);  // already 0x00BBGGRR
}

void ShowMessageBox(HWND owner, const std::u16string& message) {
  MessageBoxW(owner, Wide(message).c_str(), Wide(kWindowTitle).c_str(), MB_OK | MB_ICONWARNING);
}
