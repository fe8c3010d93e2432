// The preview beside the settings window: the shapes app/ draws for it,
// painted, and a list of channels for screen readers and the keyboard, an
// item over each channel's band.
#pragma once

#include <QWidget>
#include <vector>

#include "app/window_presenter.h"

class PreviewWindow : public QWidget {
 public:
  explicit PreviewWindow(const WindowPresenter& presenter);

  // The rows or the data changed: painted anew, the channels named anew.
  void Changed();
  // The items over the bands, one per ticked channel, in order.
  const std::vector<QWidget*>& Items() const { return items_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;  // Escape closes it
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceItems();

  const WindowPresenter& presenter_;
  QWidget* list_ = nullptr;
  std::vector<QWidget*> items_;
};

// Paints shapes of a preview of size onto painter, from its top left corner.
class QPainter;
void PaintShapes(QPainter& painter, const std::vector<PreviewShape>& shapes, QSize size);
