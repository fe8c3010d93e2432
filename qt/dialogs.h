// The modal dialogs of the program. They reach the flow through this seam, so
// that tests answer them instead of a person.
#pragma once

#include <QFileDialog>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/window_program.h"

using Dialogs = WindowDialogs<QWidget*>;

// The real dialogs, unless a test put others in their place.
Dialogs& ActiveDialogs();

// The file-open dialog for one log or several (Ctrl- and Shift-click, or a
// typed list of quoted names). A typed path is taken when its folder exists,
// even if the file does not: the run then reports it as a log that cannot be read.
class LogFileDialog : public QFileDialog {
 public:
  LogFileDialog();
  void accept() override;
  // After an accept: the chosen logs' full paths, in the order chosen.
  const std::vector<std::u16string>& Chosen() const { return chosen_; }

 private:
  std::vector<std::u16string> chosen_;
};

// The file-open dialog as ChooseLogsWithFileDialog shows it, not yet shown.
std::unique_ptr<LogFileDialog> MakeLogFileDialog();
std::vector<std::u16string> ChooseLogsWithFileDialog();
int32_t PickColorWithColorDialog(QWidget* parent, int32_t color, const std::u16string& title);
void ShowMessageBox(QWidget* parent, const std::u16string& message);
