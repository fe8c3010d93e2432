// Opens the real settings window over a log of our own, with the dialogs
// answered by the test.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "app/program_state.h"
#include "support/convert_log.h"
#include "support/temp_dir.h"
#include "qt/dialogs.h"
#include "qt/settings_window.h"

// Puts the real dialogs back when a test ends.
class DialogScope {
 public:
  DialogScope() : saved_(ActiveDialogs()) {
    ActiveDialogs().ChooseLogs = [] { return std::vector<std::u16string>(); };
    ActiveDialogs().PickColor = [](QWidget*, int32_t, const std::u16string&) { return -1; };
    ActiveDialogs().ShowMessage = [](QWidget*, const std::u16string&) {};
  }
  ~DialogScope() { ActiveDialogs() = saved_; }

 private:
  Dialogs saved_;
};

struct OpenWindow {
  DialogScope Dialogs;
  TempDir Dir;
  ProgramState State;
  std::unique_ptr<SettingsWindow> Window;

  // Reads the log as the program does and builds the window over it.
  explicit OpenWindow(const std::vector<std::string>& columns, int rows = 3, bool withHeader = true);

  template <typename T>
  T* Get(int controlId) const {
    return dynamic_cast<T*>(Window->Control(controlId));
  }
};
