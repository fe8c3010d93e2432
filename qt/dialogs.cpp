#include "qt/dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "qt/qt_text.h"
#include "qt/window_title.h"

namespace {

// A typed path is accepted when its folder exists, even if the file does not.
class LogFileDialog : public QFileDialog {
 public:
  LogFileDialog() : QFileDialog(nullptr, ToQString(kLogDialogTitle)) {
    setFileMode(QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    // The filter shows as "CSV", its pattern "*.csv" unseen.
    setNameFilter(QStringLiteral("CSV (*.csv)"));
    setOption(QFileDialog::HideNameFilterDetails);
  }

  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && !QFileInfo(files.first()).absoluteDir().exists()) return;
    QFileDialog::accept();
  }
};

QColor ToQColor(int32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

}  // namespace

Dialogs& ActiveDialogs() {
  static Dialogs dialogs{ChooseLogWithFileDialog, PickColorWithColorDialog, ReportExportFailureInMessageBox};
  return dialogs;
}

std::unique_ptr<QFileDialog> MakeLogFileDialog() { return std::make_unique<LogFileDialog>(); }

std::u16string ChooseLogWithFileDialog() {
  LogFileDialog dialog;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return ToText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

int32_t PickColorWithColorDialog(QWidget* parent, int32_t color) {
  const QColor current = ToQColor(color);
  QColorDialog::setCustomColor(0, current);
  const QColor chosen = QColorDialog::getColor(current, parent);
  if (!chosen.isValid()) return -1;
  return chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
}

void ReportExportFailureInMessageBox(QWidget* parent, const std::u16string& file, const std::u16string& reason) {
  QMessageBox::warning(parent, kQtWindowTitle, ToQString(ExportFailureMessage(file, reason)));
}
