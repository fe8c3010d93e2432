/*
 * Builds the settings window's Qt controls from the layout that WindowControls describes and
 * routes everything the user does through events_, which by default forwards to the presenter.
 * MakeView hands the presenter a set of callbacks that find each control by its number through
 * Control() and read or change it. The constructor needs its order: controls first, then the view,
 * then ShowTable and StartPreviewData, which already call into that view. RunUntilClosed turns the
 * event loop until the presenter marks itself closed, and closeEvent only reports the close, so
 * the window stays up.
 */
#include "qt/settings_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "app/several_logs.h"
#include "app/window_placement.h"
#include "qt/accessible.h"
#include "qt/color_swatch.h"
#include "qt/dialogs.h"
#include "qt/qt_text.h"
#include "qt/preview_window.h"
#include "qt/status_bar.h"
#include "qt/window_title.h"

namespace {

// The fixed client size; setFixedSize, Centre and the status bar's strip along the bottom all use
// it.
constexpr int kWidth = kWindowWidth;
constexpr int kHeight = kWindowHeight;

// The "ControlId" property is what eventFilter reads back to know which row's control got the key;
// the geometry is in the parent's client coordinates.
template <typename Widget>
Widget* Place(Widget* widget, int controlId, int x, int y, int width, int height) {
  widget->setProperty("ControlId", controlId);
  widget->setGeometry(x, y, width, height);
  return widget;
}

QLineEdit* TextField(QWidget* parent, int controlId, int x, int y, int width) {
  // Fields are always 20 pixels high, whatever height the layout gives.
  auto* field = Place(new QLineEdit(parent), controlId, x, y, width, 20);
  field->setFrame(true);
  field->setMaxLength(std::numeric_limits<int>::max());  // no text is cut, however long
  // A single-line field takes a pasted line break too; in the settings file and
  // the export it would end a line in the middle of a text.
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
    // Only a text holding CR or LF is rewritten. setText does not emit textEdited, so this handler
    // is not run again by its own change.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) return;
    // setText moves the cursor to the end, so it is taken first and clamped to the new length: a
    // cursor at 10 in a text that comes back 8 long lands at 8.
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
  // rect() is the whole widget, so a click anywhere in it counts as a hit.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

// One control of the layout, made, placed and wired to the presenter.
QWidget* SettingsWindow::MakeControl(const WindowControl& c) {
  // The lambdas capture id by value and not c, which is only borrowed for this call.
  const int id = c.Id;
  QWidget* made = nullptr;
  switch (c.Kind) {
    case ControlKind::Heading: {
      auto* label = Place(new QLabel(ToQString(c.Text), this), c.Id, c.X, c.Y, c.Width, c.Height);
      label->setAlignment(Qt::AlignCenter);
      made = label;
      break;
    }
    case ControlKind::CheckBox: {
      // toggled fires for setChecked as well as for clicks; SetBox in MakeView blocks signals so
      // that only the user's toggles become Click events.
      auto* box = Place(new RowCheckBox(this), c.Id, c.X, c.Y, c.Width, c.Height);
      connect(box, &QCheckBox::toggled, this, [this, id](bool checked) {
        events_({WindowEvent::Kind::Click, id, checked});
      });
      // Sends this box's key presses through eventFilter, for F4, Ctrl+Space, Escape and F5.
      box->installEventFilter(this);
      made = box;
      break;
    }
    case ControlKind::TextField: {
      QLineEdit* field = TextField(this, c.Id, c.X, c.Y, c.Width);
      // textChanged also fires when SetText fills the field and when the handler in TextField
      // rewrites it, not only on typing.
      connect(field, &QLineEdit::textChanged, this, [this, id] { events_({WindowEvent::Kind::Edit, id}); });
      field->installEventFilter(this);
      made = field;
      break;
    }
    case ControlKind::Swatch: {
      auto* swatch = Place(new ColorSwatch(this), c.Id, c.X, c.Y, c.Width, c.Height);
      swatch->OnClick = [this, id] { events_({WindowEvent::Kind::Click, id}); };
      made = swatch;
      break;
    }
    case ControlKind::Button: {
      auto* button = Place(new QPushButton(ToQString(c.Text), this), c.Id, c.X, c.Y, c.Width, c.Height);
      // Kept so that ConvertButton() can return it.
      if (c.Id == kConvertButtonId) convert_ = button;
      connect(button, &QPushButton::clicked, this, [this, id] { events_({WindowEvent::Kind::Click, id}); });
      // Enter on this button is turned into a click in eventFilter.
      button->installEventFilter(this);
      made = button;
      break;
    }
  }
  // Stays null when the kind matches none of the cases.
  return made;
}

// presenter_ starts with an empty view; the real one is assigned once the controls it looks up by
// number exist.
SettingsWindow::SettingsWindow(ProgramState& state) : QWidget(nullptr), state_(state), presenter_{state, WindowView{}} {
  InstallAccessibility();
  setObjectName(QLatin1String(kSettingsWindowName));
  // A title bar with a close button only, and a hint for a window that cannot be resized.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(kQtWindowTitle);
  setFixedSize(kWidth, kHeight);
  // A compact font, so that texts fit controls 20 pixels high.
  QFont compact = font();
  compact.setPixelSize(10);
  setFont(compact);

  // controls_ must be complete before ShowTable, because every view callback finds its control in
  // it.
  for (const WindowControl& c : WindowControls(state_.Log.ColumnCount)) controls_.push_back({c, MakeControl(c)});
  presenter_.View = MakeView();
  ShowTable(presenter_);
  StartPreviewData(presenter_);

  // The bar fills the bottom strip: y = kHeight - kStatusBarHeight, as wide as the window.
  status_ = new StatusBar(this, StatusText(state_), StatusToolTip(state_), ProgressMaximum(state_));
  status_->setGeometry(0, kHeight - kStatusBarHeight, kWidth, kStatusBarHeight);
  // Last, so that every other widget keeps its place among the window's children.
  announcer_ = MakeAnnouncer(this);  // NOLINT(cppcoreguidelines-prefer-member-initializer)

  // Before show() the window may have no native handle, so this first centring can lack the frame;
  // paintEvent centres once more.
  Centre();
  show();
}

// What the presenter draws and reads, control by control.
WindowView SettingsWindow::MakeView() {
  WindowView view;
  view.SetBox = [this](int id, bool checked) {
    auto* box = static_cast<QCheckBox*>(Control(id));
    const QSignalBlocker block(box);  // showing the table is no click that changes it
    box->setChecked(checked);
  };
  view.SetText = [this](int id, const std::u16string& text) {
    auto* field = static_cast<QLineEdit*>(Control(id));
    field->setText(ToQString(text));
    field->setCursorPosition(0);  // a text longer than its field shows its beginning
  };
  view.Text = [this](int id) { return ToText(static_cast<QLineEdit*>(Control(id))->text()); };
  view.ShowColor = [this](int id, int32_t color) { static_cast<ColorSwatch*>(Control(id))->ShowColor(color); };
  view.NameControl = [this](int id, const std::u16string& name) { Control(id)->setAccessibleName(ToQString(name)); };
  view.Describe = [this](int id, const std::u16string& text) {
    Control(id)->setAccessibleDescription(ToQString(text));
  };
  view.MarkField = [this](int id, bool marked, const std::u16string& tip) {
    auto* field = static_cast<QLineEdit*>(Control(id));
    // A light red ground while it holds no number; the window's own otherwise.
    if (marked) {
      // A copy of the field's palette with only the Base role changed.
      QPalette ground = field->palette();
      ground.setColor(QPalette::Base, QColor(255, 210, 210));
      field->setPalette(ground);
    } else if (field->testAttribute(Qt::WA_SetPalette)) {
      field->setPalette(QPalette());
    }
    field->setToolTip(ToQString(tip));
  };
  view.SetEnabled = [this](int id, bool enabled) { Control(id)->setEnabled(enabled); };
  view.Announce = [this](const std::u16string& text) { Announce(announcer_, ToQString(text)); };
  view.ShowProgress = [this](int32_t position) { status_->ShowProgress(position); };
  view.PickColor = [this](int32_t current, const std::u16string& title) {
    return ActiveDialogs().PickColor(this, current, title);
  };
  view.ShowMessage = [this](const std::u16string& message) { ActiveDialogs().ShowMessage(this, message); };
  // Clicks that queued up during the export come after this close event.
  view.Close = [this] { QCoreApplication::postEvent(this, new QCloseEvent); };
  view.Post = [this](std::function<void()> job) {
    // The job runs on a later pass of the event loop, after the events already queued.
    QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection);
  };
  view.OpenPreview = [this] {
    // Made once, on first use; its events go through events_ as it stands at each event, so
    // SendEventsTo applies to it too.
    if (!preview_) {
      preview_ = std::make_unique<PreviewWindow>(presenter_, [this](const WindowEvent& e) { events_(e); });
    }
    preview_->show();
    preview_->raise();
    preview_->activateWindow();
  };
  view.PreviewChanged = [this] {
    if (preview_) preview_->Changed();
  };
  return view;
}

void SettingsWindow::Centre() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen the window keeps its place.
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  FrameMargins frame;
  // Without a native window there are no frame margins yet, and frame keeps its default.
  if (const QWindow* handle = windowHandle()) {
    const QMargins m = handle->frameMargins();
    frame = {m.left(), m.top(), m.right(), m.bottom()};
  }
  const ClientOrigin origin =
      CentredClientOrigin({area.x(), area.y(), area.width(), area.height()}, kWidth, kHeight, frame);
  // setGeometry places the client area, which is why the origin already allows for the frame.
  setGeometry(origin.X, origin.Y, kWidth, kHeight);
}

void SettingsWindow::paintEvent(QPaintEvent* event) {
  // Shown, and framed by a window manager if there is one: its frame counts too.
  if (!placedWithFrame_) {
    // Set before Centre so that this happens on the first paint only.
    placedWithFrame_ = true;
    Centre();
  }
  QWidget::paintEvent(event);
}

QWidget* SettingsWindow::Control(int controlId) const { return ControlWithId(controls_, controlId); }

void SettingsWindow::RunUntilClosed() const {
  // WaitForMoreEvents blocks between events instead of spinning; the loop ends once handling an
  // event has set presenter_.Closed.
  QEventLoop loop;
  while (!presenter_.Closed) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // A watched object without the property reads as 0.
  const int id = watched->property("ControlId").toInt();
  // Ctrl+Space counts only with Ctrl alone; Ctrl+Shift+Space passes on.
  if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Space && key->modifiers() == Qt::ControlModifier)) {
    events_({WindowEvent::Kind::ColourKey, id});
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    events_({WindowEvent::Kind::Escape});
    return true;
  }
  if (key->key() == Qt::Key_F5) {
    events_({WindowEvent::Kind::Preview});
    return true;
  }
  // The cast holds because only the two button ids get here.
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
      (id == kConvertButtonId || id == kResetButtonId)) {
    static_cast<QPushButton*>(watched)->click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The menu lives on the stack; exec blocks until it is closed, and a chosen action sends
  // Preview.
  QMenu menu(this);
  connect(menu.addAction(QStringLiteral("Preview\tF5")), &QAction::triggered, this,
          [this] { events_({WindowEvent::Kind::Preview}); });
  menu.exec(event->globalPos());
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) {
    events_({WindowEvent::Kind::Preview});
    return;
  }
  QWidget::keyPressEvent(event);
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
  // The window stays on the screen until the program ends; the loop stops.
  event->ignore();
  events_({WindowEvent::Kind::Closed});
}
