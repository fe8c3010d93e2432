// The preview on Windows: the shapes app/ draws for it, painted with GDI
// through a bitmap of the window's size (no flicker while it follows the
// settings window), and a list of channels for screen readers and the
// keyboard, an item over each channel's band.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "app/window_presenter.h"
#include "win32/accessible_names.h"

class PreviewWindow {
 public:
  // events takes what the user does in it, as the settings window's controls' events.
  PreviewWindow(const WindowPresenter& presenter, HWND owner, UINT dpi, std::function<void(const WindowEvent&)> events);
  ~PreviewWindow();
  PreviewWindow(const PreviewWindow&) = delete;
  PreviewWindow& operator=(const PreviewWindow&) = delete;

  HWND Handle() const { return window_; }
  // Shown, and brought to the front.
  void Show();
  // The rows or the data changed: painted anew, the channels named anew.
  void Changed();
  // Tab, Shift+Tab and Escape in the preview, as in a dialog, and Page Down
  // and Page Up, which step through the run's logs; true when taken.
  bool TakeMessage(MSG& message);
  // The items over the bands, one per ticked channel, in order.
  const std::vector<HWND>& Items() const { return items_; }
  // Paints the preview as it now is into dc, width x height pixels.
  void PaintInto(HDC dc, int width, int height) const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void PlaceItems();

  const WindowPresenter& presenter_;
  std::function<void(const WindowEvent&)> events_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  std::vector<HWND> items_;
  AccessibleNames names_;
};

// Paints shapes of a preview of width x height onto dc, from its top left
// corner, through a bitmap of that size, the texts in font.
void PaintShapes(HDC dc, const std::vector<PreviewShape>& shapes, int width, int height, HFONT font);
