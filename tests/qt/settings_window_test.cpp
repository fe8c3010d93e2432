/*
 * Drives the real settings window, opened by the OpenWindow harness over a generated log. It
 * checks the layout, creation and tab order, paste handling, the status bar, the log file dialog,
 * accessibility, and how events and view calls pass between the window and whatever takes its
 * events. Each test builds its own window, and the harness's DialogScope swaps the hooks in
 * ActiveDialogs for quiet test answers, so a test sets PickColor or ShowMessage only after the
 * window exists. Control ids are a column base plus the row number, for example 111 for the name
 * field of row 1. Event tests send events through SendEventsTo into an EventRecord and let
 * ExpectEach compare each case's recorded events.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QContextMenuEvent>
#include <QProgressBar>
#include <QTest>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "support/window_events.h"
#include "support/write_hold.h"
#include "system/utf.h"
#include "qt/color_swatch.h"
#include "qt/qt_text.h"
#include "qt/status_bar.h"
#include "window_harness.h"

namespace {

// Returns the first n of nine column names, so n must lie between 0 and 9.
std::vector<std::string> Columns(int n) {
  const char* names[] = {"Lambda", "RPM", "MAP", "EGT", "TPS", "Volt 1", "Volt 2", "AFR", "Boost"};
  return std::vector<std::string>(names, names + n);
}

// An empty rectangle stands for a missing control, so a geometry comparison fails instead of
// dereferencing null.
QRect GeometryOf(const OpenWindow& w, int id) {
  QWidget* control = w.Window->Control(id);
  return control != nullptr ? control->geometry() : QRect();
}

// Samples pixel (10, 10), the middle of the 20 by 20 swatch pixmap, for the swatch of row k.
QRgb SwatchPixel(const OpenWindow& w, int k) {
  return w.Get<ColorSwatch>(kColorSwatchBase + k)->pixmap().toImage().pixel(10, 10);
}

// Parameterised by the number of log columns, which the window shows as rows: 0, 3 and 9.
class WindowLayoutTest : public testing::TestWithParam<int> {};

TEST_P(WindowLayoutTest, ControlsSitWhereTheyBelong) {
  const int rows = GetParam();
  // With no columns the harness overwrites the log with lines that are not a header.
  OpenWindow w(Columns(rows), 3, rows != 0);  // no rows: a log without a header
  EXPECT_EQ(w.Window->size(), QSize(480, 370));
  EXPECT_EQ(w.Window->minimumSize(), w.Window->maximumSize());  // not resizable
  EXPECT_EQ(w.Window->windowTitle(), QStringLiteral("Quarn Settings V0.71"));
  const Qt::WindowFlags flags = w.Window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w.Window->isVisible());

  // Each control where the layout puts it, of its kind, with its text.
  const std::vector<WindowControl> controls = WindowControls(w.State.Log.ColumnCount);
  for (const WindowControl& c : controls) {
    ASSERT_NE(w.Window->Control(c.Id), nullptr) << c.Id;
    EXPECT_EQ(GeometryOf(w, c.Id), QRect(c.X, c.Y, c.Width, c.Height)) << c.Id;
    switch (c.Kind) {
      case ControlKind::Heading:
        EXPECT_EQ(w.Get<QLabel>(c.Id)->text(), ToQString(c.Text)) << c.Id;
        EXPECT_TRUE(w.Get<QLabel>(c.Id)->alignment() & Qt::AlignHCenter) << c.Id;
        break;
      case ControlKind::CheckBox:
        EXPECT_NE(w.Get<QCheckBox>(c.Id), nullptr) << c.Id;
        break;
      case ControlKind::TextField:
        ASSERT_NE(w.Get<QLineEdit>(c.Id), nullptr) << c.Id;
        EXPECT_TRUE(w.Get<QLineEdit>(c.Id)->hasFrame()) << c.Id;
        break;
      case ControlKind::Swatch:
        EXPECT_NE(w.Get<ColorSwatch>(c.Id), nullptr) << c.Id;
        break;
      case ControlKind::Button:
        EXPECT_EQ(w.Get<QPushButton>(c.Id)->text(), ToQString(c.Text)) << c.Id;
        break;
    }
  }
  // Six fixed controls, six per row (bases 100 to 150 plus the row) and two more; with 3 rows that
  // is 6 + 18 + 2 = 26.
  EXPECT_EQ(controls.size(), static_cast<size_t>(6 + 6 * rows + 2));
  // No first-column control exists past the last row; with 0 rows even 101 must be absent.
  EXPECT_EQ(w.Window->Control(100 + rows + 1), nullptr);

  StatusBar* bar = w.Window->Status();
  EXPECT_EQ(bar->geometry(), QRect(0, kWindowHeight - kStatusBarHeight, kWindowWidth, kStatusBarHeight));
  // Control 140 is created last, so its bottom edge bounds the layout above the status bar.
  EXPECT_GE(bar->geometry().top(), GeometryOf(w, 140).bottom());  // everything fits above it
  EXPECT_EQ(bar->NameField()->geometry(), QRect(0, 0, kStatusNameWidth, kStatusBarHeight));
  EXPECT_EQ(bar->NameField()->text(), QStringLiteral("log.csv"));
  EXPECT_TRUE(bar->NameField()->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(bar->ProgressBar()->geometry(), QRect(kStatusNameWidth, 0, kProgressFieldWidth, kStatusBarHeight));
  EXPECT_EQ(bar->ProgressBar()->minimum(), 0);
  // The header-less log gives a maximum of 1, because a range of 0 to 0 makes QProgressBar draw a
  // busy bar; otherwise the maximum equals the three data rows the harness writes by default.
  EXPECT_EQ(bar->ProgressBar()->maximum(), rows == 0 ? 1 : 3);  // 0 to 0 would be a busy bar
  EXPECT_EQ(bar->ProgressBar()->value(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowLayoutTest, testing::Values(0, 3, 9));

// QObject::children() lists children in creation order, so only those carrying a ControlId
// property are compared with the expected order.
TEST(SettingsWindow, ControlsAreCreatedInOrderAndTabFollowsIt) {
  OpenWindow w(Columns(2));
  std::vector<int> created;
  for (QObject* child : w.Window->children()) {
    const QVariant id = child->property("ControlId");
    if (id.isValid()) created.push_back(id.toInt());
  }
  // Headings first (3 before 1), then each row's six controls column by column, then 140 and 150
  // last.
  const std::vector<int> expected = {3,   1,   2,   4,   5,   6,   101, 111, 121, 131,
                                     141, 151, 102, 112, 122, 132, 142, 152, 140, 150};
  EXPECT_EQ(created, expected);

  QApplication::setActiveWindow(w.Window.get());
  w.Get<QCheckBox>(101)->setFocus();
  std::vector<int> order;
  // Twelve Tab presses starting at 101: the swatches 131 and 132 are left out of the chain, so 10
  // row controls plus 140 and 150 remain.
  for (int i = 0; i < 12; ++i) {
    order.push_back(QApplication::focusWidget()->property("ControlId").toInt());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(order, (std::vector<int>{101, 111, 121, 141, 151, 102, 112, 122, 142, 152, 140, 150}));
  // The twelfth Tab moved focus off 150, so Backtab must return to it and then step back to 140.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget()->property("ControlId").toInt(), 150);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget()->property("ControlId").toInt(), 140);
}

// A pasted "\n" and a pasted "\r\n" each become a single space.
TEST(SettingsWindow, APastedLineBreakBecomesASpace) {
  OpenWindow w(Columns(1));
  auto* name = w.Get<QLineEdit>(111);
  name->clear();
  QApplication::clipboard()->setText(QStringLiteral("two\nlines\r\nhere"));
  name->setFocus();
  QTest::keySequence(name, QKeySequence::Paste);
  EXPECT_EQ(name->text(), QStringLiteral("two lines here"));
}

// How an empty bar of the same place and style looks.
QImage EmptyBarLike(QProgressBar* bar) {
  // A throwaway bar with the same parent and geometry picks up the same style. A range of 0 to 100
  // at value 0 makes it determinate and empty, and its text is hidden, so its grab shows only the
  // empty groove.
  QProgressBar empty(bar->parentWidget());
  empty.setGeometry(bar->geometry());
  empty.setRange(0, 100);
  empty.setValue(0);
  empty.setTextVisible(false);
  return empty.grab().toImage();
}

TEST(SettingsWindow, ALogWithoutRowsShowsAnEmptyBarThatStandsStill) {
  // The log has a header but no data rows.
  OpenWindow w(Columns(2), 0);
  ASSERT_TRUE(w.State.Log.LogRows.empty());
  QProgressBar* bar = w.Window->Status()->ProgressBar();
  // The first pass checks the bar as opened, the second after Convert has run over the empty log.
  for (const bool converted : {false, true}) {
    const QImage first = bar->grab().toImage();
    // 250 ms is long enough for a busy bar's animation to change the grabbed image.
    QTest::qWait(250);  // a busy bar moves on meanwhile
    EXPECT_EQ(bar->grab().toImage(), first) << converted;
    EXPECT_EQ(first, EmptyBarLike(bar)) << converted;
    QTest::mouseClick(w.Window->ConvertButton(), Qt::LeftButton);
  }
  // The comparison sees a fill where there is one.
  bar->setValue(1);
  EXPECT_NE(bar->grab().toImage(), EmptyBarLike(bar));
}

TEST(SettingsWindow, TheFileDialogShowsItsFilterAsCsv) {
  // The non-native dialog is needed so Qt's own widgets, such as "fileTypeCombo", exist for
  // findChild.
  const std::unique_ptr<QFileDialog> dialog = MakeLogFileDialog();
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  auto* filters = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(filters, nullptr);
  ASSERT_EQ(filters->count(), 1);
  EXPECT_EQ(filters->itemText(0), QStringLiteral("CSV"));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a Quarn CSV file"));
}

// The names as typed or clicked, in their order, a missing one included; a
// typed folder is entered, not taken.
TEST(SettingsWindow, TheFileDialogTakesSeveralLogs) {
  // Two empty logs and a subfolder, so names can be typed that exist, are missing, or name a
  // folder.
  TempDir dir;
  WriteBytes(dir.File("a.csv"), "");
  WriteBytes(dir.File("b.csv"), "");
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0700), 0);
  const auto full = [&](const char* name) { return Utf8ToUtf16(dir.File(name)); };
  // Typed is the name field's text, Taken tells whether accept() leaves the dialog accepted, and
  // Chosen holds the full UTF-16 paths expected, in typed order.
  const struct {
    QString Typed;
    bool Taken;
    std::vector<std::u16string> Chosen;
  } cases[] = {
      {QStringLiteral("\"b.csv\" \"a.csv\" \"gone.csv\""), true, {full("b.csv"), full("a.csv"), full("gone.csv")}},
      {QStringLiteral("a.csv"), true, {full("a.csv")}},
      {QStringLiteral("gone.csv"), true, {full("gone.csv")}},  // ends the run as a log that cannot be read
      {QString::fromStdString(dir.File("b.csv")), true, {full("b.csv")}},
      {QStringLiteral("no such folder/a.csv"), false, {}},
      {QStringLiteral("folder"), false, {}},
  };
  // A fresh dialog per case, with its directory set so relative names resolve inside the scratch
  // folder.
  for (const auto& c : cases) {
    const std::unique_ptr<LogFileDialog> dialog = MakeLogFileDialog();
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(QString::fromStdString(dir.Path()));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(c.Typed);
    // accept() with text in the name field acts as pressing Open; a folder name or a missing
    // folder leaves the dialog unaccepted.
    dialog->accept();
    EXPECT_EQ(dialog->result() == QDialog::Accepted, c.Taken) << c.Typed.toStdString();
    if (c.Taken) {
      EXPECT_EQ(dialog->Chosen(), c.Chosen) << c.Typed.toStdString();
    }
  }
  // "~" is the home folder, as the dialog itself reads it.
  const QByteArray home = qgetenv("HOME");
  qputenv("HOME", QByteArray::fromStdString(dir.File("folder")));
  WriteBytes(dir.File("folder/c.csv"), "");
  const std::unique_ptr<LogFileDialog> dialog = MakeLogFileDialog();
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("~/c.csv"));
  dialog->accept();
  qputenv("HOME", home);
  EXPECT_EQ(dialog->Chosen(), std::vector<std::u16string>{full("folder/c.csv")});
}

// Four points spread over the 20 by 20 box, corners included; each click must toggle it and set
// Table[1].Enabled to 1 or 0 to match.
TEST(SettingsWindow, TheWholeCheckboxTakesAClick) {
  OpenWindow w(Columns(1));
  auto* box = w.Get<QCheckBox>(101);
  ASSERT_EQ(box->size(), QSize(20, 20));
  for (const QPoint at : {QPoint(18, 18), QPoint(1, 1), QPoint(19, 2), QPoint(10, 10)}) {
    const bool before = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, at);
    EXPECT_NE(box->isChecked(), before) << at.x() << "," << at.y();
    EXPECT_EQ(w.State.Table[1].Enabled, box->isChecked() ? 1 : 0);
  }
}

TEST(SettingsWindow, ALongLogNameIsCutAtItsFieldWithTheWholeNameInTheTooltip) {
  // The window is built by hand, not through OpenWindow, so the log can carry a chosen long name;
  // DialogScope still quiets the dialogs.
  DialogScope dialogs;
  TempDir dir;
  const std::string name = "a very long name of a log from the logger card, day 12 of the tests.csv";
  ProgramState state;
  ApplyDefaults(state.Table);
  state.LogPath = Utf8ToUtf16(WriteLog(dir, name, Columns(1), 2));
  ReadLog(state.LogPath, state.Log, state.Table);
  SettingsWindow window(state);
  QLabel* field = window.Status()->NameField();
  EXPECT_NE(field->text(), QString::fromStdString(name));
  // The shown text must fit the label's contents width in its own font.
  EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), field->contentsRect().width());
  EXPECT_TRUE(field->text().endsWith(QStringLiteral(".csv")));  // the middle goes first
  EXPECT_EQ(field->toolTip(), QString::fromStdString(name));
}

// Returns an empty string when Qt has no accessible interface for the control.
QString AccessibleName(QWidget* control) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
  return a != nullptr ? a->text(QAccessible::Name) : QString();
}

QAccessibleInterface* Accessible(QWidget* control) { return QAccessible::queryAccessibleInterface(control); }

// What the presenter names each control reaches a screen reader through Qt's
// bridge; the window is a window, the swatch a button a screen reader can
// press, the status bar's fields are named.
TEST(SettingsWindow, ScreenReadersHearWhatThePresenterNamed) {
  // Each entry pairs a column base id with the word that ends the accessible name of that column's
  // controls, after "Row n, name: ".
  OpenWindow w(Columns(2));
  const struct {
    int Base;
    const char* Job;
  } columns[] = {{100, "enabled"}, {110, "name"}, {120, "unit"}, {140, "minimum"}, {150, "maximum"}};
  for (const auto& c : columns) {
    EXPECT_EQ(AccessibleName(w.Window->Control(c.Base + 1)), QStringLiteral("Row 1, Lambda: ") + QLatin1String(c.Job));
    EXPECT_EQ(AccessibleName(w.Window->Control(c.Base + 2)), QStringLiteral("Row 2, RPM: ") + QLatin1String(c.Job));
  }
  // A swatch's name also carries the colour's name and its red, green and blue values.
  EXPECT_EQ(AccessibleName(w.Window->Control(131)), QStringLiteral("Row 1, Lambda: colour, magenta (219, 0, 220)"));
  EXPECT_EQ(Accessible(w.Window->Control(111))->text(QAccessible::Description),
            ToQString(RowDescription(w.State.Table[1].Color)));

  EXPECT_EQ(Accessible(w.Window.get())->role(), QAccessible::Window);
  EXPECT_EQ(Accessible(w.Window->Control(101))->role(), QAccessible::CheckBox);
  QAccessibleInterface* swatch = Accessible(w.Window->Control(132));
  EXPECT_EQ(swatch->role(), QAccessible::Button);
  // The picker hook answers 0x0000FF and counts its calls. The swatch is then named red (255, 0,
  // 0), so the lowest byte is red.
  int opened = 0;
  ActiveDialogs().PickColor = [&](QWidget*, int32_t, const std::u16string&) {
    ++opened;
    return 0x0000FF;
  };
  ASSERT_NE(swatch->actionInterface(), nullptr);
  swatch->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The press action only queues the click; processEvents runs it and opens the picker.
  EXPECT_EQ(opened, 0);  // the reader's call returned before the modal picker opened
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(AccessibleName(w.Window->Control(132)), QStringLiteral("Row 2, RPM: colour, red (255, 0, 0)"));
  EXPECT_EQ(AccessibleName(w.Window->Status()->ProgressBar()), ToQString(kProgressName));
  EXPECT_TRUE(
      AccessibleName(w.Window->Status()->NameField()).startsWith(ToQString(kStatusName) + QStringLiteral(": ")));
}

// What changed away from the focus reaches a screen reader as a notification
// shown anew with its text (Qt tells AT-SPI of each showing, and Orca speaks
// a notification then); it draws nothing.
TEST(SettingsWindow, AnnouncementsAreNotificationsShownAnew) {
  // The announcer is found by its accessible role, Notification, and is the last such child.
  OpenWindow w(Columns(1));
  QWidget* announcer = nullptr;
  for (QWidget* child : w.Window->findChildren<QWidget*>()) {
    if (Accessible(child)->role() == QAccessible::Notification) announcer = child;
  }
  ASSERT_NE(announcer, nullptr);
  // An empty geometry makes the announcer draw nothing.
  EXPECT_TRUE(announcer->geometry().isEmpty());
  // Records the accessible name at each Show event; returning false lets the event go on to the
  // widget.
  struct Shown : QObject {
    std::vector<QString> Names;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show) Names.push_back(AccessibleName(static_cast<QWidget*>(watched)));
      return false;
    }
  } shown;
  announcer->installEventFilter(&shown);
  auto* min = w.Get<QLineEdit>(141);
  min->selectAll();
  // Replaces the row 1 minimum with "0,6", then presses Return on Reset twice. The range
  // announcement for 141 must come first, and the same reset text must still be shown twice.
  QTest::keyClicks(min, QStringLiteral("0,6"));
  QTest::keyClick(w.Get<QPushButton>(kResetButtonId), Qt::Key_Return);
  QTest::keyClick(w.Get<QPushButton>(kResetButtonId), Qt::Key_Return);
  announcer->removeEventFilter(&shown);
  const QString reset = ToQString(kResetAnnouncement);
  EXPECT_EQ(shown.Names, (std::vector<QString>{ToQString(RangeAnnouncement(141, u"Lambda", RangeProblem(u"0,6", true))),
                                               reset, reset}));
}

// While the export runs, the window answers a screen reader: its calls come
// to the window's loop, as a read queued from another thread does here, and
// this one is answered with the export held in its first write.
TEST(SettingsWindow, AScreenReaderIsAnsweredDuringTheExport) {
  // 1000 rows, so the export has writes to make; FirstWriteHold stops it inside its first write
  // until released.
  OpenWindow w(Columns(2), 1000);
  FirstWriteHold hold;
  QString name;
  // The reader waits up to 10 s for the hold. It then blocks on a call queued to the window's
  // thread, which can return only if that thread's loop runs while the export is held, and
  // releases the hold afterwards.
  std::thread reader([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!hold.Reached() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QMetaObject::invokeMethod(
        w.Window.get(), [&] { name = AccessibleName(w.Window->ConvertButton()); }, Qt::BlockingQueuedConnection);
    hold.Release();
  });
  w.Window->ConvertButton()->click();
  // Runs the window's loop, which serves the queued call during the export.
  w.Window->RunUntilClosed();
  reader.join();
  // Shows the name was read while the export was held, not after it ended.
  EXPECT_TRUE(hold.ReleasedWhileHeld());
  EXPECT_EQ(name, QStringLiteral("Convert"));
  EXPECT_TRUE(FileExists(w.Dir.File("log.dif")));
}

// Each control hands its event on, and does nothing of its own: what the
// presenter does with it is tested with the presenter.
TEST(SettingsWindow, EachControlForwardsItsEvent) {
  // Each case runs an action and names the events the window must report, in order; an empty list
  // means none at all.
  OpenWindow w(Columns(3));
  EventRecord events;
  w.Window->SendEventsTo(events.Taker());
  using Kind = WindowEvent::Kind;
  const auto click = [&](int id) { QTest::mouseClick(w.Window->Control(id), Qt::LeftButton, {}, QPoint(5, 5)); };
  const auto key = [&](int id, Qt::Key k, Qt::KeyboardModifiers m = {}) {
    QTest::keyClick(w.Window->Control(id), k, m);
  };
  ExpectEach(events,
             std::vector<ForwardCase>{
                 {"a checked box clicked", [&] { click(101); }, {{Kind::Click, 101, false}}},
                 {"an unchecked box clicked",
                  [&] { w.Window->View().SetBox(102, false), click(102); },
                  {{Kind::Click, 102, true}}},
                 {"Space on a box", [&] { key(103, Qt::Key_Space); }, {{Kind::Click, 103, false}}},
                 {"a key typed into a field",
                  [&] { QTest::keyClicks(w.Window->Control(112), QStringLiteral("x")); },
                  {{Kind::Edit, 112}}},
                 {"a left click on a swatch", [&] { click(133); }, {{Kind::Click, 133}}},
                 {"a right click on a swatch",
                  [&] { QTest::mouseClick(w.Window->Control(133), Qt::RightButton, {}, QPoint(5, 5)); },
                  {}},
                 {"a drag across a swatch",
                  [&] {
                    // Pressed at (2, 2) and released at (19, 19), inside the swatch but moved,
                    // which must not count as a click.
                    QTest::mousePress(w.Window->Control(133), Qt::LeftButton, {}, QPoint(2, 2));
                    QTest::mouseMove(w.Window->Control(133), QPoint(19, 19));
                    QTest::mouseRelease(w.Window->Control(133), Qt::LeftButton, {}, QPoint(19, 19));
                  },
                  {}},
                 {"a double click on a swatch",
                  [&] { QTest::mouseDClick(w.Window->Control(133), Qt::LeftButton, {}, QPoint(5, 5)); },
                  {}},
                 {"Convert clicked", [&] { click(kConvertButtonId); }, {{Kind::Click, kConvertButtonId}}},
                 {"Enter on Convert", [&] { key(kConvertButtonId, Qt::Key_Enter); }, {{Kind::Click, kConvertButtonId}}},
                 {"Reset clicked", [&] { click(kResetButtonId); }, {{Kind::Click, kResetButtonId}}},
                 {"Return on Reset", [&] { key(kResetButtonId, Qt::Key_Return); }, {{Kind::Click, kResetButtonId}}},
                 {"F4 in a unit field", [&] { key(122, Qt::Key_F4); }, {{Kind::ColourKey, 122}}},
                 {"Ctrl+Space in a Min field",
                  [&] { key(141, Qt::Key_Space, Qt::ControlModifier); },
                  {{Kind::ColourKey, 141}}},
                 {"F4 on a box", [&] { key(102, Qt::Key_F4); }, {{Kind::ColourKey, 102}}},
                 {"F4 on Reset", [&] { key(kResetButtonId, Qt::Key_F4); }, {{Kind::ColourKey, kResetButtonId}}},
                 {"Escape in a field", [&] { key(121, Qt::Key_Escape); }, {{Kind::Escape}}},
                 {"Escape on Convert", [&] { key(kConvertButtonId, Qt::Key_Escape); }, {{Kind::Escape}}},
                 {"F5 in a field", [&] { key(112, Qt::Key_F5); }, {{Kind::Preview}}},
                 {"F5 on the window", [&] { QTest::keyClick(w.Window.get(), Qt::Key_F5); }, {{Kind::Preview}}},
                 {"Preview in the window's menu",
                  [&] {
                    // The zero-delay timer fires from the event loop that runs while the context
                    // menu is open. It records the offered actions and triggers the first; with no
                    // popup, offered stays empty and the check fails.
                    QStringList offered;
                    QTimer::singleShot(0, [&offered] {
                      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                      if (menu == nullptr) return;
                      for (QAction* a : menu->actions()) offered << a->text();
                      menu->actions().front()->trigger();
                      menu->close();
                    });
                    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5),
                                                 w.Window->mapToGlobal(QPoint(5, 5)));
                    QApplication::sendEvent(w.Window.get(), &rightClick);
                    EXPECT_EQ(offered, QStringList{QStringLiteral("Preview\tF5")});
                  },
                  {{Kind::Preview}}},
                 {"the window closed", [&] { w.Window->close(); }, {{Kind::Closed}}},
             });
}

// Each call of the view draws or reads its own control, and drawing reports
// no event: what is drawn when is the presenter's.
TEST(SettingsWindow, EachViewCallDrawsItsControl) {
  // The Base colour is taken before any marking, to tell a marked field from a plain one.
  OpenWindow w(Columns(3));
  EventRecord events;
  w.Window->SendEventsTo(events.Taker());
  const WindowView& view = w.Window->View();
  auto* min = w.Get<QLineEdit>(141);
  const QColor ground = min->palette().color(QPalette::Base);
  std::vector<std::u16string> messages;
  std::vector<std::pair<int32_t, std::u16string>> pickers;
  // Both hooks record what the view passes them; the picker answers 0x0000FF.
  ActiveDialogs().ShowMessage = [&](QWidget*, const std::u16string& m) { messages.push_back(m); };
  ActiveDialogs().PickColor = [&](QWidget*, int32_t color, const std::u16string& title) {
    pickers.emplace_back(color, title);
    return 0x0000FF;
  };
  using Kind = WindowEvent::Kind;
  ExpectEach(
      events,
      std::vector<DrawCase>{
          {"SetBox", [&] { view.SetBox(101, false); }, [&] { return !w.Get<QCheckBox>(101)->isChecked(); }, {}},
          {"SetText, its beginning in view",
           [&] { view.SetText(112, u"a name much longer than its field is wide"); },
           [&] {
             // A long text must be shown from its beginning, with the cursor at 0, and setting it
             // reports an Edit event.
             return w.Get<QLineEdit>(112)->text().startsWith("a name") && w.Get<QLineEdit>(112)->cursorPosition() == 0;
           },
           {{Kind::Edit, 112}}},
          {"Text",
           [&] { w.Get<QLineEdit>(113)->setText(QStringLiteral("typed")); },
           [&] { return view.Text(113) == u"typed"; },
           {{Kind::Edit, 113}}},
          {"ShowColor",
           [&] { view.ShowColor(131, 0x123456); },
           [&] {
             // 0x123456 must draw as red 0x56, green 0x34, blue 0x12: the low byte is red, as with
             // the picker's answer.
             return SwatchPixel(w, 1) == qRgb(0x56, 0x34, 0x12) &&
                    w.Get<ColorSwatch>(131)->pixmap().size() == QSize(20, 20);
           },
           {}},
          {"NameControl",
           [&] { view.NameControl(121, u"Row 1, x: unit"); },
           [&] { return w.Window->Control(121)->accessibleName() == QStringLiteral("Row 1, x: unit"); },
           {}},
          {"Describe",
           [&] { view.Describe(121, u"colour red"); },
           [&] { return w.Window->Control(121)->accessibleDescription() == QStringLiteral("colour red"); },
           {}},
          {"MarkField",
           [&] { view.MarkField(141, true, u"why"); },
           [&] { return min->toolTip() == QStringLiteral("why") && min->palette().color(QPalette::Base) != ground; },
           {}},
          {"MarkField, a tip alone",
           [&] { view.MarkField(141, false, u"in this log: 1 to 2"); },
           [&] {
             // Unmarked with a tip: only the tooltip is set and the background stays the Base
             // colour.
             return min->toolTip() == QStringLiteral("in this log: 1 to 2") &&
                    min->palette().color(QPalette::Base) == ground;
           },
           {}},
          {"MarkField, unmarked",
           [&] { view.MarkField(141, false, u""); },
           [&] { return min->toolTip().isEmpty() && min->palette().color(QPalette::Base) == ground; },
           {}},
          {"SetEnabled",
           [&] { view.SetEnabled(kResetButtonId, false); },
           [&] { return !w.Window->Control(kResetButtonId)->isEnabled(); },
           {}},
          {"ShowProgress",
           [&] { view.ShowProgress(2); },
           [&] { return w.Window->Status()->ProgressBar()->value() == 2; },
           {}},
          {"PickColor",
           [&] { EXPECT_EQ(view.PickColor(0x112233, u"Colour of row 1"), 0x0000FF); },
           [&] {
             // The colour and title pass unchanged to the hook, and the hook's answer is returned.
             return pickers == std::vector<std::pair<int32_t, std::u16string>>{{0x112233, u"Colour of row 1"}};
           },
           {}},
          {"ShowMessage",
           [&] { view.ShowMessage(u"not converted"); },
           [&] { return messages == std::vector<std::u16string>{u"not converted"}; },
           {}},
          {"Close, which comes back as the close event",
           [&] { view.Close(), QCoreApplication::sendPostedEvents(); },
           [] { return true; },
           {{Kind::Closed}}},
      });
}

}  // namespace
