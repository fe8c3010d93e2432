// The program's one window: a row per data channel, "Convert", "Reset" and
// the status bar.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/program_state.h"
#include "app/window_layout.h"
#include "app/window_presenter.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class ColorSwatch;
class StatusBar;
class PreviewWindow;

// Draws the window that WindowControls describes; every control carries its
// number as the property "ControlId".

class SettingsWindow : public QWidget {
 public:
  explicit SettingsWindow(ProgramState& state);
  ~SettingsWindow() override;
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  // Qt makes every window it is asked for, or ends the program.
  static bool Created() { return true; }
  // Runs the event loop until a close event: the user's, or the one that
  // "Convert" posts. The window stays on the screen afterwards.
  void RunUntilClosed() const;

  // The control with that number, or null.
  QWidget* Control(int controlId) const;
  QPushButton* ConvertButton() const { return convert_; }
  StatusBar* Status() const { return status_; }
  // The preview, once F5 or the menu opened it; null before.
  PreviewWindow* Preview() const { return preview_.get(); }
  // What the presenter draws and reads through.
  const WindowView& View() const { return presenter_.View; }
  // Where the controls' events go: the presenter, unless a test takes them.
  void SendEventsTo(std::function<void(const WindowEvent&)> to) { events_ = std::move(to); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The window's own menu: "Preview\tF5".
  void contextMenuEvent(QContextMenuEvent* event) override;
  // F5 where no control has the focus.
  void keyPressEvent(QKeyEvent* event) override;
  // F4 or Ctrl+Space on a row's control opens its colour picker; Enter on a
  // button presses it.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Centre();
  QWidget* MakeControl(const WindowControl& c);
  WindowView MakeView();

  ProgramState& state_;
  WindowPresenter presenter_;
  std::function<void(const WindowEvent&)> events_ = [this](const WindowEvent& e) { Forward(presenter_, e); };
  QPushButton* convert_ = nullptr;
  StatusBar* status_ = nullptr;
  QWidget* announcer_ = nullptr;
  std::unique_ptr<PreviewWindow> preview_;
  std::vector<PlacedControl<QWidget*>> controls_;
  bool placedWithFrame_ = false;
};
