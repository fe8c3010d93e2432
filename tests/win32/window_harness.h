// Opens the real Win32 window over a log of our own, with the dialogs
// answered by the test, and reads it as a user and a screen reader would.
#pragma once

#include <commctrl.h>
#include <oleacc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "system/utf.h"
#include "win32/accessible_names.h"
#include "win32/dialogs.h"
#include "win32/settings_window.h"

inline std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }
inline std::wstring W(const std::string& s) {
  const std::u16string u = U(s);
  return {u.begin(), u.end()};
}

inline std::wstring ClassOf(HWND control) {
  wchar_t name[64] = {};
  GetClassNameW(control, name, 64);
  return name;
}

inline std::wstring TextOf(HWND control) {
  wchar_t text[256] = {};
  GetWindowTextW(control, text, 256);
  return text;
}

inline RECT ClientRectOf(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline LONG StyleOf(HWND control) { return GetWindowLongW(control, GWL_STYLE); }

// Every pixel of the swatch's image, as 0x00BBGGRR, and its size and depth.
struct SwatchPixels {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 0;
  std::vector<int32_t> Colors;
};

inline SwatchPixels PixelsOf(HWND swatch) {
  SwatchPixels out;
  auto* image = reinterpret_cast<HBITMAP>(SendMessageW(swatch, STM_GETIMAGE, IMAGE_BITMAP, 0));
  DIBSECTION dib{};
  if (image == nullptr || GetObjectW(image, sizeof dib, &dib) != sizeof dib) return out;
  out.Width = dib.dsBm.bmWidth;
  out.Height = dib.dsBm.bmHeight;
  out.BitsPerPixel = dib.dsBm.bmBitsPixel;
  const auto* bytes = static_cast<const unsigned char*>(dib.dsBm.bmBits);
  for (int y = 0; y < out.Height; ++y) {
    for (int x = 0; x < out.Width; ++x) {
      const unsigned char* p =
          bytes + static_cast<size_t>(y) * static_cast<size_t>(dib.dsBm.bmWidthBytes) + static_cast<size_t>(x) * 3;
      out.Colors.push_back(p[2] | (p[1] << 8) | (p[0] << 16));
    }
  }
  return out;
}

inline void ClickSwatch(HWND swatch, UINT down, UINT up) {
  SendMessageW(swatch, down, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(swatch, up, 0, MAKELPARAM(5, 5));
}

// Puts the real dialogs back when a test ends; counts what was asked of them.
struct DialogAnswers {
  Dialogs Saved = ActiveDialogs();
  std::vector<int32_t> PickerOpenedWith;
  int32_t PickerAnswer = -1;
  std::vector<std::u16string> Messages;
  DialogAnswers() {
    ActiveDialogs().ChooseLogs = [] { return std::vector<std::u16string>(); };
    ActiveDialogs().PickColor = [this](HWND, int32_t color, const std::u16string&) {
      PickerOpenedWith.push_back(color);
      return PickerAnswer;
    };
    ActiveDialogs().ShowMessage = [this](HWND, const std::u16string& message) { Messages.push_back(message); };
  }
  ~DialogAnswers() { ActiveDialogs() = Saved; }
};

struct OpenWindow {
  DialogAnswers Dialogs;
  TempDir Dir;
  ProgramState State;
  std::unique_ptr<SettingsWindow> Window;

  // A log with one data column per name and rows data lines, read as the
  // program reads it; then the window over it.
  explicit OpenWindow(int columns, int rows = 3, const std::string& logName = "log.csv") {
    std::string text = "\"Time\"";
    for (int c = 1; c <= columns; ++c) text += ",\"Column " + std::to_string(c) + "\"";
    text += "\r\n";
    for (int r = 0; r <= rows; ++r) {
      text += "12:00:00.000";
      for (int c = 1; c <= columns; ++c) text += "," + std::to_string(r * 10 + c);
      text += "\r\n";
    }
    WriteBytes(Dir.File(logName), text);
    ApplyDefaults(State.Table);
    State.LogPath = U(Dir.File(logName));
    EXPECT_TRUE(ReadLog(State.LogPath, State.Log, State.Table));
    Window = std::make_unique<SettingsWindow>(State);
    EXPECT_TRUE(Window->Created());
  }
  HWND At(int id) const { return Window->Control(id); }
  bool ClosePosted() const {
    MSG message;
    return PeekMessageW(&message, Window->Handle(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != 0;
  }
  // The window's loop, until the export (which runs beside it) has ended and
  // asked for the close, which stays queued; false at the deadline.
  bool RunUntilExported() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ClosePosted()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      MSG message;
      if (PeekMessageW(&message, nullptr, 0, WM_CLOSE - 1, PM_REMOVE) != 0 ||
          PeekMessageW(&message, nullptr, WM_CLOSE + 1, 0xFFFF, PM_REMOVE) != 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      } else {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      }
    }
    return true;
  }
};

// What a screen reader reads of a control through MSAA, as a client asks it.
struct Read {
  std::wstring Name;
  std::wstring Description;
  long Role = 0;
  long State = 0;
  std::wstring Value;
  std::wstring Action;
};

inline Read ReadAccessible(HWND control, bool press = false) {
  Read read;
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), kAccessibleInterface,
                                        reinterpret_cast<void**>(&object)))) {
    return read;
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  const auto take = [](BSTR text, std::wstring& into) {
    if (text == nullptr) return;
    into = text;
    SysFreeString(text);
  };
  BSTR text = nullptr;
  if (SUCCEEDED(object->get_accName(self, &text))) take(text, read.Name);
  text = nullptr;
  if (SUCCEEDED(object->get_accDescription(self, &text))) take(text, read.Description);
  text = nullptr;
  if (SUCCEEDED(object->get_accDefaultAction(self, &text))) take(text, read.Action);
  VARIANT role{};
  if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) read.Role = role.lVal;
  VARIANT state{};
  if (SUCCEEDED(object->get_accState(self, &state)) && state.vt == VT_I4) read.State = state.lVal;
  text = nullptr;
  if (SUCCEEDED(object->get_accValue(self, &text))) take(text, read.Value);
  if (press) object->accDoDefaultAction(self);
  object->Release();
  return read;
}

// The thread's loop, until done or for at most 20 seconds.
inline void RunLoopUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
      DispatchMessageW(&message);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
  }
}
