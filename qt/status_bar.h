// The window's status bar: the log's file name, and the export's progress.
#pragma once

#include <QStatusBar>
#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;

class StatusBar : public QStatusBar {
 public:
  // name: field 0's text, tip: its tooltip.
  StatusBar(QWidget* parent, const std::u16string& name, const std::u16string& tip, int maximum);

  // Shows the bar at position, at once.
  void ShowProgress(int32_t position);

  QLabel* NameField() const { return name_; }
  QProgressBar* ProgressBar() const { return progress_; }

 private:
  QLabel* name_;
  QProgressBar* progress_;
};
