// The window's status bar: the log's file name, and the export's progress.
#pragma once

#include <QStatusBar>
#include <cstdint>
#include <string_view>

class QLabel;
class QProgressBar;

class StatusBar : public QStatusBar {
 public:
  StatusBar(QWidget* parent, std::u16string_view logPath, int maximum);

  // Shows the bar at position, at once.
  void ShowProgress(int32_t position);

  QLabel* nameField() const { return name_; }
  QProgressBar* progressBar() const { return progress_; }

 private:
  QLabel* name_;
  QProgressBar* progress_;
};
