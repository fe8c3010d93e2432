#include "qt/dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

#include "app/window_layout.h"
#include "qt/qt_text.h"
#include "qt/window_title.h"

namespace {

// The names in the file name field, in the order typed: one name, or a list
// of quoted ones as the dialog itself writes a Ctrl- or Shift-click there.
QStringList TypedNames(const QString& text) {
  if (!text.contains(QLatin1Char('"'))) return text.isEmpty() ? QStringList() : QStringList{text};
  QStringList names;
  for (qsizetype open = text.indexOf(QLatin1Char('"')); open >= 0;) {
    const qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0) break;
    if (close > open + 1) names.append(text.mid(open + 1, close - open - 1));
    open = text.indexOf(QLatin1Char('"'), close + 1);
  }
  return names;
}

QColor ToQColor(int32_t color) {
  const Rgb rgb = RgbOf(color);
  return {rgb.Red, rgb.Green, rgb.Blue};
}

}  // namespace

Dialogs& ActiveDialogs() {
  static Dialogs dialogs{ChooseLogsWithFileDialog, PickColorWithColorDialog, ShowMessageBox};
  return dialogs;
}

LogFileDialog::LogFileDialog() : QFileDialog(nullptr, ToQString(kLogDialogTitle)) {
  setFileMode(QFileDialog::ExistingFiles);
  setAcceptMode(QFileDialog::AcceptOpen);
  // The filter shows as "CSV", its pattern "*.csv" unseen.
  setNameFilter(QStringLiteral("CSV (*.csv)"));
  setOption(QFileDialog::HideNameFilterDetails);
}

void LogFileDialog::accept() {
  // The field says what was typed or clicked, in its order, names that do not
  // exist included; a dialog of the desktop's own has no field, only its selection.
  const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QStringList files = field != nullptr ? TypedNames(field->text()) : selectedFiles();
  bool allExist = true;
  for (QString& file : files) {
    if (file == QLatin1String("~") || file.startsWith(QLatin1String("~/"))) file.replace(0, 1, QDir::homePath());
    file = QDir(directory()).absoluteFilePath(file);
    const QFileInfo info(file);
    if (!info.absoluteDir().exists()) return;
    allExist = allExist && info.exists();
  }
  chosen_.clear();
  for (const QString& file : files) chosen_.push_back(ToText(QDir::toNativeSeparators(QDir::cleanPath(file))));
  // A typed folder is entered and existing files taken by the dialog itself; a
  // name that does not exist yet is taken too, past the dialog's own check.
  if (files.isEmpty() || allExist) {
    QFileDialog::accept();
  } else {
    QDialog::accept();  // NOLINT(bugprone-parent-virtual-call): past the dialog's check that each name exists
  }
}

std::unique_ptr<LogFileDialog> MakeLogFileDialog() { return std::make_unique<LogFileDialog>(); }

std::vector<std::u16string> ChooseLogsWithFileDialog() {
  LogFileDialog dialog;
  if (dialog.exec() != QDialog::Accepted) return {};
  std::vector<std::u16string> logs = dialog.Chosen();
  // A dialog of the desktop's own may end without passing through accept().
  if (logs.empty()) {
    for (const QString& file : dialog.selectedFiles()) logs.push_back(ToText(QDir::toNativeSeparators(file)));
  }
  return logs;
}

int32_t PickColorWithColorDialog(QWidget* parent, int32_t color, const std::u16string& title) {
  const QColor current = ToQColor(color);
  QColorDialog::setCustomColor(0, current);
  const QColor chosen = QColorDialog::getColor(current, parent, ToQString(title));
  if (!chosen.isValid()) return -1;
  return ColorOf({chosen.red(), chosen.green(), chosen.blue()});
}

void ShowMessageBox(QWidget* parent, const std::u16string& message) {
  QMessageBox::warning(parent, kQtWindowTitle, ToQString(message));
}
