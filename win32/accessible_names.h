// What a screen reader reads of the window's controls through MSAA: each
// control's standard accessible object, with the name, description, role,
// state, value and action the window gives it in place of the system's guesses (a field would
// take the text of the static created before it, a checkbox without a
// caption would have none). The control answers WM_GETOBJECT itself, which
// Windows and Wine both ask.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/window_layout.h"

class AccessibleNames {
 public:
  AccessibleNames() = default;
  ~AccessibleNames();
  AccessibleNames(const AccessibleNames&) = delete;
  AccessibleNames& operator=(const AccessibleNames&) = delete;

  // From now on control answers with its own object, its role, state and
  // value its own (the system's standard object leaves them to Windows, and
  // Wine fills none); press, when given, is what a screen reader's press does.
  void Attach(HWND control, AccessibleRole role, std::function<void()> press = {});
  // Names control, and tells the screen reader that listens.
  void Name(HWND control, const std::wstring& name);
  void Describe(HWND control, const std::wstring& description);
  // Tells a screen reader text through announcer, attached as an Announcement.
  void Announce(HWND announcer, const std::wstring& text);

  struct Entry {
    HWND Control = nullptr;
    AccessibleRole Role = AccessibleRole::Label;
    std::wstring Name;
    std::wstring Description;
    std::function<void()> Press;
  };

 private:
  std::map<HWND, std::shared_ptr<Entry>> entries_;
};

// IAccessible's identity, spelled out: MinGW's import library gives one that
// oleacc does not answer to.
extern const IID kAccessibleInterface;
