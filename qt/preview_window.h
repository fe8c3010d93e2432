// The preview beside the settings window: the shapes app/ draws for it,
// painted, and a list of channels for screen readers and the keyboard, an
// item over each channel's band.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "app/window_presenter.h"

class PreviewWindow : public QWidget {
 public:
  // events takes what the user does in it, as the settings window's controls' events.
  PreviewWindow(const WindowPresenter& presenter, std::function<void(const WindowEvent&)> events);

  // The rows or the data changed: painted anew, the channels named anew.
  void Changed();
  // The items over the bands, one per ticked channel, in order.
  const std::vector<QWidget*>& Items() const { return items_; }

 protected:
  // Escape closes it; Page Down and Page Up step through the run's logs.
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceItems();

  const WindowPresenter& presenter_;
  std::function<void(const WindowEvent&)> events_;
  QWidget* list_ = nullptr;
  std::vector<QWidget*> items_;
};

// Paints shapes of a preview of size onto painter, from its top left corner.
class QPainter;
void PaintShapes(QPainter& painter, const std::vector<PreviewShape>& shapes, QSize size);
