#include "qt/settings_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "app/window_placement.h"
#include "qt/color_swatch.h"
#include "qt/dialogs.h"
#include "qt/qt_text.h"
#include "qt/status_bar.h"
#include "qt/window_title.h"

namespace {

constexpr int kWidth = kWindowWidth;
constexpr int kHeight = kWindowHeight;

template <typename Widget>
Widget* Place(Widget* widget, int controlId, int x, int y, int width, int height) {
  widget->setProperty("ControlId", controlId);
  widget->setGeometry(x, y, width, height);
  return widget;
}

QLineEdit* TextField(QWidget* parent, int controlId, int x, int y, int width) {
  auto* field = Place(new QLineEdit(parent), controlId, x, y, width, 20);
  field->setFrame(true);
  field->setMaxLength(std::numeric_limits<int>::max());  // no text is cut, however long
  // A single-line field takes a pasted line break too; in the settings file and
  // the export it would end a line in the middle of a text.
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) return;
    const int cursor = field->cursorPosition();
    const QString oneLine = ToQString(OneLineText(ToText(text)));
    field->setText(oneLine);
    field->setCursorPosition(std::min(cursor, static_cast<int>(oneLine.size())));
  });
  return field;
}

// The whole 20 x 20 control toggles, not just the box drawn in it.
class RowCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

SettingsWindow::SettingsWindow(ProgramState& state) : QWidget(nullptr), state_(state) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(kQtWindowTitle);
  setFixedSize(kWidth, kHeight);
  // A compact font, so that texts fit controls 20 pixels high.
  QFont compact = font();
  compact.setPixelSize(10);
  setFont(compact);

  rows_.resize(static_cast<size_t>(std::max(UsedSlots(state_.log.ColumnCount) - 1, 0)));
  for (const WindowControl& c : WindowControls(state_.log.ColumnCount)) {
    Row* row = c.channel > 0 ? &rows_[static_cast<size_t>(c.channel - 1)] : nullptr;
    const int k = c.channel;
    switch (c.kind) {
      case ControlKind::Heading: {
        auto* label = Place(new QLabel(ToQString(c.text), this), c.id, c.x, c.y, c.width, c.height);
        label->setAlignment(Qt::AlignCenter);
        break;
      }
      case ControlKind::CheckBox:
        row->enabled = Place(new RowCheckBox(this), c.id, c.x, c.y, c.width, c.height);
        connect(row->enabled, &QCheckBox::toggled, this, [this, k](bool checked) {
          if (!closed_) ToggleChannel(state_, k, checked);
        });
        break;
      case ControlKind::TextField: {
        QLineEdit* field = TextField(this, c.id, c.x, c.y, c.width);
        QLineEdit** slot = c.id - k == kNameFieldBase ? &row->name
                           : c.id - k == kUnitFieldBase ? &row->unit
                           : c.id - k == kMinFieldBase  ? &row->min
                                                        : &row->max;
        *slot = field;
        break;
      }
      case ControlKind::Swatch:
        row->swatch = Place(new ColorSwatch(this), c.id, c.x, c.y, c.width, c.height);
        row->swatch->onClick = [this, k] { PickColor(k); };
        break;
      case ControlKind::Button: {
        auto* button = Place(new QPushButton(ToQString(c.text), this), c.id, c.x, c.y, c.width, c.height);
        if (c.id == kConvertButtonId) {
          convert_ = button;
          connect(button, &QPushButton::clicked, this, [this] { Convert(); });
        } else {
          reset_ = button;
          connect(button, &QPushButton::clicked, this, [this] { Reset(); });
        }
        break;
      }
    }
  }
  for (int k = 1; k <= static_cast<int>(rows_.size()); ++k) FillRow(k);

  status_ = new StatusBar(this, state_.LogPath, ProgressMaximum(state_.log.LogRows.size()));
  status_->setGeometry(0, kHeight - kStatusBarHeight, kWidth, kStatusBarHeight);

  Centre();
  show();
}

void SettingsWindow::Centre() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  FrameMargins frame;
  if (const QWindow* handle = windowHandle()) {
    const QMargins m = handle->frameMargins();
    frame = {m.left(), m.top(), m.right(), m.bottom()};
  }
  const ClientOrigin origin =
      CentredClientOrigin({area.x(), area.y(), area.width(), area.height()}, kWidth, kHeight, frame);
  setGeometry(origin.x, origin.y, kWidth, kHeight);
}

void SettingsWindow::paintEvent(QPaintEvent* event) {
  // Shown, and framed by a window manager if there is one: its frame counts too.
  if (!placedWithFrame_) {
    placedWithFrame_ = true;
    Centre();
  }
  QWidget::paintEvent(event);
}

QWidget* SettingsWindow::Control(int controlId) const {
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->property("ControlId").toInt() == controlId) return w;
  }
  return nullptr;
}

void SettingsWindow::FillRow(int k) {
  const Channel& c = state_.table[k];
  const Row& row = rows_[k - 1];
  {
    // Filling shows the table; it is no click that changes it.
    const QSignalBlocker block(row.enabled);
    row.enabled->setChecked(c.Enabled != 0);
  }
  row.swatch->ShowColor(c.Color);
  // A screen reader names each control by its heading and the row's channel.
  for (QWidget* control : {static_cast<QWidget*>(row.enabled), static_cast<QWidget*>(row.name),
                           static_cast<QWidget*>(row.unit), static_cast<QWidget*>(row.swatch),
                           static_cast<QWidget*>(row.min), static_cast<QWidget*>(row.max)}) {
    control->setAccessibleName(ToQString(AccessibleName(control->property("ControlId").toInt(), c.Name)));
  }
  for (const auto& [field, text] : {std::pair{row.name, &c.Name}, std::pair{row.unit, &c.Unit},
                                    std::pair{row.min, &c.Min}, std::pair{row.max, &c.Max}}) {
    field->setText(ToQString(*text));
    field->setCursorPosition(0);  // a text longer than its field shows its beginning
  }
}

void SettingsWindow::PickColor(int k) {
  if (closed_) return;
  const int32_t chosen = ActiveDialogs().pickColor(this, state_.table[k].Color);
  if (ChooseColour(state_, k, chosen)) rows_[k - 1].swatch->ShowColor(chosen);
}

void SettingsWindow::Convert() {
  // Clicks that queued up during the export come after its close event.
  if (closed_ || converted_) return;
  converted_ = true;
  std::vector<RowTexts> typed;
  for (const Row& row : rows_) {
    typed.push_back({ToText(row.name->text()), ToText(row.unit->text()), ToText(row.min->text()),
                     ToText(row.max->text())});
  }
  const ExportResult result = ConvertRows(state_, typed, [this](int32_t n) { SetProgress(n); });
  status_->ShowProgress();
  if (!result.Ok) ActiveDialogs().reportExportFailure(this, result.FailedFile, result.Reason);
  QCoreApplication::postEvent(this, new QCloseEvent);
}

void SettingsWindow::Reset() {
  if (closed_) return;
  ResetChannels(state_);
  for (int k = 1; k <= static_cast<int>(rows_.size()); ++k) FillRow(k);
}

void SettingsWindow::SetProgress(int32_t position) { status_->SetProgress(position); }

void SettingsWindow::RunUntilClosed() {
  QEventLoop loop;
  while (!closed_) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
  // The window stays on the screen until the program ends; the loop stops.
  event->ignore();
  closed_ = true;
}
