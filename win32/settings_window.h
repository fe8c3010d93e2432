// The program's one window on Windows: the controls that WindowControls
// describes, as plain Win32 and common controls, at the monitor's scale.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/program_state.h"
#include "app/window_layout.h"
#include "app/window_presenter.h"
#include "win32/accessible_names.h"
#include "win32/preview_window.h"
#include "win32/status_bar.h"

class SettingsWindow {
 public:
  // Creates the window with its controls, centred and shown; Created() is
  // false when Windows would not make it.
  explicit SettingsWindow(ProgramState& state);
  ~SettingsWindow();
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  bool Created() const { return window_ != nullptr; }
  HWND Handle() const { return window_; }
  // The control with that number, or null; the status bar and its progress bar.
  HWND Control(int controlId) const;
  HWND Status() const { return status_->Bar(); }
  HWND ProgressBar() const { return status_->Progress(); }
  HWND LogNameTip() const { return status_->NameTip(); }
  UINT Dpi() const { return dpi_; }

  // Runs the event loop until a close event: the user's, or the one that
  // "Convert" posts. The window stays on the screen afterwards.
  void RunUntilClosed();
  // A key pressed on one of the window's controls, before the dialog keys:
  // F4 or Ctrl+Space on a row's control opens its colour picker, Enter on a
  // button presses it. False for any other key.
  bool TakeKey(HWND control, WPARAM key, bool controlDown);
  // The tooltip of a Min or Max field, "" for none; whether it is marked.
  std::wstring FieldTip(int controlId) const;
  bool FieldMarked(int controlId) const { return marked_.contains(controlId); }
  // The preview, once F5 or a menu opened it; null before.
  PreviewWindow* Preview() const { return preview_.get(); }
  // The command of "Preview\tF5" in the window's menus.
  static constexpr UINT kPreviewCommand = 0x0110;
  // What the presenter draws and reads through.
  const WindowView& View() const { return presenter_.View; }
  // Where the controls' events go: the presenter, unless a test takes them.
  void SendEventsTo(std::function<void(const WindowEvent&)> to) { events_ = std::move(to); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Build();
  HWND MakeControl(const WindowControl& c, HINSTANCE instance);
  void ApplyScale(const RECT* suggested);
  int Scaled(int pixels) const;
  void ShowColor(int k, int32_t color);
  void OnCommand(int id, int code, HWND from);
  void ContextMenu(LPARAM at);
  void MarkField(int id, bool marked, const std::u16string& tip);
  WindowView MakeView();

  void RunJobs();

  ProgramState& state_;
  // What the export posts for the window's thread, run from the loop; it
  // outlives the presenter, whose export may post until it is waited for.
  std::mutex jobsMutex_;
  std::deque<std::function<void()>> jobs_;
  WindowPresenter presenter_;
  std::function<void(const WindowEvent&)> events_ = [this](const WindowEvent& e) { Forward(presenter_, e); };
  HWND window_ = nullptr;
  std::unique_ptr<StatusBar> status_;
  HFONT font_ = nullptr;
  HWND focus_ = nullptr;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  std::vector<PlacedControl<HWND>> controls_;
  std::vector<HBITMAP> swatches_;  // swatches_[k - 1]: the image the swatch of row k shows
  AccessibleNames names_;
  HWND announcer_ = nullptr;          // what a screen reader is told, drawn nowhere
  HWND fieldTip_ = nullptr;           // the tooltips of marked fields
  std::map<int, std::wstring> tips_;  // the fields' tooltips: why they are marked, the log's range
  std::set<int> marked_;              // the fields that hold no number for a range
  HBRUSH markBrush_ = nullptr;        // their ground
  std::unique_ptr<PreviewWindow> preview_;
};
