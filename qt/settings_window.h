// The program's one window: a row per data channel, "Convert", "Reset" and
// the status bar.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "app/program_state.h"
#include "app/window_layout.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class ColorSwatch;
class StatusBar;

// Draws the window that WindowControls describes; every control carries its
// number as the property "ControlId".

class SettingsWindow : public QWidget {
 public:
  explicit SettingsWindow(ProgramState& state);

  // Runs the event loop until a close event: the user's, or the one that
  // "Convert" posts. The window stays on the screen afterwards.
  void RunUntilClosed();
  void SetProgress(int32_t position);

  // The control with that number, or null.
  QWidget* Control(int controlId) const;
  QPushButton* convertButton() const { return convert_; }
  StatusBar* statusBar() const { return status_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Row {
    QCheckBox* enabled;
    QLineEdit* name;
    QLineEdit* unit;
    ColorSwatch* swatch;
    QLineEdit* min;
    QLineEdit* max;
  };

  void Centre();
  void FillRow(int k);
  void PickColor(int k);
  void Convert();
  void Reset();

  ProgramState& state_;
  std::vector<Row> rows_;  // rows_[k - 1] shows slot k
  QPushButton* convert_ = nullptr;
  QPushButton* reset_ = nullptr;
  StatusBar* status_ = nullptr;
  bool closed_ = false;
  bool converted_ = false;
  bool placedWithFrame_ = false;
};
