/*
 * Shows a preview of the presenter's data as painted shapes and makes each ticked channel
 * reachable by keyboard and screen reader. PreviewList paints the shapes and frames the focused
 * channel. Transparent ChannelItem children cover each channel's band, carry its summary as their
 * accessible name and take the Tab focus. PreviewWindow rebuilds those items on Changed and on
 * resize, turns PageDown and PageUp into PreviewStep events, and hides on Escape. PaintShapes
 * rasterizes into an image, then draws texts and, when needed, slanted lines with QPainter.
 */
#include "qt/preview_window.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextOption>
#include <QVBoxLayout>
#include <utility>

#include "app/preview_raster.h"
#include "app/window_layout.h"
#include "qt/accessible.h"
#include "qt/qt_text.h"

namespace {

QColor ColorOf(int32_t color) {
  const Rgb rgb = RgbOf(color);
  return {rgb.Red, rgb.Green, rgb.Blue};
}

// The area the shapes are painted on; its children are the channels' items.
class PreviewList : public QWidget {
 public:
  // Holds a reference, so the presenter must outlive the list.
  PreviewList(const WindowPresenter& presenter, QWidget* parent) : QWidget(parent), presenter_(presenter) {
    setObjectName(QLatin1String(kPreviewListName));
    // paintEvent covers the whole area, with a full-size image or a white fill, so Qt need not
    // clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    // Until a preview exists, a white page with a waiting message.
    if (!presenter_.Preview) {
      painter.fillRect(rect(), Qt::white);
      painter.drawText(QRectF(rect()), QStringLiteral("Reading the log\u2026"), QTextOption(Qt::AlignCenter));
      return;
    }
    PaintShapes(painter, DrawPreview(*presenter_.Preview, PreviewChannels(presenter_), width(), height()), size());
    // The channel that has the keyboard's focus, framed.
    for (QObject* child : children()) {
      auto* item = qobject_cast<QWidget*>(child);
      if (item == nullptr || !item->hasFocus()) continue;
      painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
      // The frame is drawn over the shapes, one pixel inside the item's band.
      painter.drawRect(item->geometry().adjusted(0, 0, -1, -1));
    }
  }

 private:
  const WindowPresenter& presenter_;
};

// A channel in the list: its band framed while it has the focus.
class ChannelItem : public QWidget {
 public:
  explicit ChannelItem(QWidget* list) : QWidget(list) {
    setObjectName(QLatin1String(kPreviewChannelName));
    // StrongFocus lets both Tab and a click give the item focus.
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  // Repaints the list so the dotted frame follows the focus.
  void focusInEvent(QFocusEvent* /*event*/) override { parentWidget()->update(); }
  void focusOutEvent(QFocusEvent* /*event*/) override { parentWidget()->update(); }
};

}  // namespace

void PaintShapes(QPainter& painter, const std::vector<PreviewShape>& shapes, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  // The raster's row stride is given in pixels, bytesPerLine / 4, because image rows may be
  // padded.
  const bool allPut = RasterizeShapes(shapes, reinterpret_cast<uint32_t*>(image.bits()), size.width(), size.height(),
                                      static_cast<size_t>(image.bytesPerLine()) / sizeof(uint32_t));
  {
    // The painter on the image is scoped so that it ends before the image is drawn onto the
    // widget.
    QPainter texts(&image);
    texts.setFont(painter.font());
    for (const PreviewShape& s : shapes) {
      if (s.What == PreviewShape::Kind::Text) {
        texts.setPen(ColorOf(s.Color));
        // Text sits vertically centred in its shape's box, right- or left-aligned.
        texts.drawText(QRectF(s.X1, s.Y1, s.X2 - s.X1, s.Y2 - s.Y1), ToQString(s.Text),
                       QTextOption(Qt::AlignVCenter | (s.AlignRight ? Qt::AlignRight : Qt::AlignLeft)));
      } else if (!allPut && s.What == PreviewShape::Kind::Line && s.X1 != s.X2 && s.Y1 != s.Y2) {
        texts.setPen(QPen(ColorOf(s.Color), 1));
        texts.drawLine(s.X1, s.Y1, s.X2, s.Y2);
      }
    }
  }
  painter.drawImage(0, 0, image);
}

PreviewWindow::PreviewWindow(const WindowPresenter& presenter, std::function<void(const WindowEvent&)> events)
    : QWidget(nullptr), presenter_(presenter), events_(std::move(events)), list_(new PreviewList(presenter, this)) {
  InstallAccessibility();
  QFont compact = font();
  // The 11-pixel font reaches the list, whose painter font PaintShapes copies for the texts.
  compact.setPixelSize(11);
  setFont(compact);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  resize(800, 420);
  // Sets the title and places the items before the window is first shown.
  Changed();
}

void PreviewWindow::Changed() {
  setWindowTitle(ToQString(PreviewWindowTitle(presenter_)));
  PlaceItems();
  list_->update();
}

// One focusable item over each ticked channel's band, named with its
// summary; Tab goes from one to the next.
void PreviewWindow::PlaceItems() {
  const std::vector<std::u16string> names = PreviewItemNames(presenter_);
  // Surplus items are deleted from the end and missing ones added. Items that stay keep their
  // focus, and all are placed again below.
  while (items_.size() > names.size()) {
    delete items_.back();
    items_.pop_back();
  }
  while (items_.size() < names.size()) {
    auto* item = new ChannelItem(list_);
    item->show();
    items_.push_back(item);
  }
  for (size_t n = 0; n < names.size(); ++n) {
    // Each item's band comes from its index, the item count and the list's current height.
    const Band band = BandOf(static_cast<int>(n), static_cast<int>(names.size()), list_->height());
    items_[n]->setGeometry(0, band.Top, list_->width(), band.Bottom - band.Top);
    items_[n]->setAccessibleName(ToQString(names[n]));
  }
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
    // PageDown steps +1 and PageUp −1; other keys go to QWidget.
    events_({WindowEvent::Kind::PreviewStep, event->key() == Qt::Key_PageDown ? 1 : -1});
    return;
  }
  QWidget::keyPressEvent(event);
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Band positions depend on the list's size, so the items are placed again.
  PlaceItems();
}
