#include "qt/dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "qt/qt_text.h"
#include "qt/window_title.h"

namespace {

// One log or several (Ctrl- and Shift-click, or a typed list of quoted
// names). A typed path is accepted when its folder exists, even if the file
// does not: the run then reports or ends as for any log that cannot be read.
class LogFileDialog : public QFileDialog {
 public:
  LogFileDialog() : QFileDialog(nullptr, ToQString(kLogDialogTitle)) {
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    // The filter shows as "CSV", its pattern "*.csv" unseen.
    setNameFilter(QStringLiteral("CSV (*.csv)"));
    setOption(QFileDialog::HideNameFilterDetails);
  }

  void accept() override {
    const QStringList files = selectedFiles();
    bool allExist = true;
    for (const QString& file : files) {
      const QFileInfo info(file);
      if (!info.absoluteDir().exists()) return;
      allExist = allExist && info.exists();
    }
    // A typed folder is entered, existing files taken; a name that does not
    // exist yet is taken too, past the dialog's own check.
    if (files.isEmpty() || allExist) {
      QFileDialog::accept();
    } else {
      QDialog::accept();
    }
  }
};

QColor ToQColor(int32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

}  // namespace

Dialogs& ActiveDialogs() {
  static Dialogs dialogs{ChooseLogsWithFileDialog, PickColorWithColorDialog, ShowMessageBox};
  return dialogs;
}

std::unique_ptr<QFileDialog> MakeLogFileDialog() { return std::make_unique<LogFileDialog>(); }

std::vector<std::u16string> ChooseLogsWithFileDialog() {
  LogFileDialog dialog;
  if (dialog.exec() != QDialog::Accepted) return {};
  std::vector<std::u16string> logs;
  for (const QString& file : dialog.selectedFiles()) logs.push_back(ToText(QDir::toNativeSeparators(file)));
  return logs;
}

int32_t PickColorWithColorDialog(QWidget* parent, int32_t color) {
  const QColor current = ToQColor(color);
  QColorDialog::setCustomColor(0, current);
  const QColor chosen = QColorDialog::getColor(current, parent);
  if (!chosen.isValid()) return -1;
  return chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
}

void ShowMessageBox(QWidget* parent, const std::u16string& message) {
  QMessageBox::warning(parent, kQtWindowTitle, ToQString(message));
}
