// The Qt preview: what only it does. It paints the shapes app/ draws, follows
// the settings window at once, and is a list of channels for screen readers
// and the keyboard.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <functional>
#include <set>

#include "qt/color_swatch.h"
#include "qt/preview_window.h"
#include "support/window_events.h"
#include "window_harness.h"

namespace {

// Runs the loop until done, for at most 10 seconds.
bool Eventually(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

std::set<QRgb> ColoursOf(QWidget* window) {
  const QImage image = window->grab().toImage();
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) & 0xFFFFFF);
  }
  return colours;
}

QAccessibleInterface* Accessible(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

// The preview opened by the presenter's call, once the data read beside the
// window has come.
PreviewWindow* OpenedPreview(const OpenWindow& settings) {
  settings.Window->View().OpenPreview();
  PreviewWindow* preview = settings.Window->Preview();
  EXPECT_TRUE(Eventually([preview] {
    return preview->Items().size() == 3 &&
           preview->Items()[0]->accessibleName().contains(QStringLiteral("in this log"));
  })) << "the data never came";
  return preview;
}

struct OpenPreview {
  OpenWindow Settings{{"Lambda", "RPM", "MAP"}, 200};
  PreviewWindow* Preview = OpenedPreview(Settings);
};

TEST(PreviewWindow, PaintsEachChannelAndFollowsEditsAtOnce) {
  OpenPreview w;
  EXPECT_TRUE(w.Preview->isVisible());
  EXPECT_EQ(w.Preview->windowTitle(), QStringLiteral("Preview: log.csv"));
  const QRgb magenta = qRgb(219, 0, 220) & 0xFFFFFF;  // row 1's colour
  EXPECT_TRUE(ColoursOf(w.Preview).contains(magenta));

  // A colour chosen, a box unticked: painted at once, without reading the log again.
  ActiveDialogs().PickColor = [](QWidget*, int32_t, const std::u16string&) { return 0x0000FF00; };
  QTest::mouseClick(w.Settings.Get<ColorSwatch>(131), Qt::LeftButton, {}, QPoint(5, 5));
  const std::set<QRgb> after = ColoursOf(w.Preview);
  EXPECT_FALSE(after.contains(magenta));
  EXPECT_TRUE(after.contains(qRgb(0, 255, 0) & 0xFFFFFF));
  QTest::mouseClick(w.Settings.Get<QCheckBox>(102), Qt::LeftButton);
  EXPECT_EQ(w.Preview->Items().size(), 2u);
  // A name typed renames its channel in the list.
  w.Settings.Get<QLineEdit>(113)->setText(QStringLiteral("Boost"));
  EXPECT_TRUE(w.Preview->Items()[1]->accessibleName().startsWith(QStringLiteral("Boost")));
}

// A list of channels, each item read with its summary; Tab goes from one to
// the next; Page Down and Up step through the logs; Escape closes the preview.
TEST(PreviewWindow, AListOfChannelsReachedByKeyboard) {
  OpenPreview w;
  QWidget* first = w.Preview->Items()[0];
  EXPECT_EQ(Accessible(first)->role(), QAccessible::ListItem);
  EXPECT_EQ(Accessible(first->parentWidget())->role(), QAccessible::List);
  const QString name = Accessible(first)->text(QAccessible::Name);
  EXPECT_TRUE(name.startsWith(QStringLiteral("Lambda, ")) && name.contains(QStringLiteral("; in this log: ")) &&
              name.endsWith(QStringLiteral("; colour magenta (219, 0, 220)")))
      << name.toStdString();

  QApplication::setActiveWindow(w.Preview);
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w.Preview->Items()[1]);
  // Page Down and Page Up step through the run's logs, as the presenter does it.
  EventRecord events;
  w.Settings.Window->SendEventsTo(events.Taker());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
  EXPECT_EQ(events.Take(),
            (std::vector<WindowEvent>{{WindowEvent::Kind::PreviewStep, 1}, {WindowEvent::Kind::PreviewStep, -1}}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(w.Preview->isVisible());
}

}  // namespace
