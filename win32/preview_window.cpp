/*
 * Paints the preview window and keeps a row of invisible, focusable child items over the channel
 * bands. The constructor registers both window classes once, creates the top-level window with
 * this object as its creation data, and Changed retitles it, rebuilds the items from the presenter
 * and repaints. Painting rasterizes the presenter's shapes into a DIB of the client's size, draws
 * texts and some lines with GDI, copies the bitmap to the window at once and then frames the
 * focused item. TakeMessage, called from the owner's message loop, turns Page Up and Page Down
 * into step events and gives the rest to the dialog manager.
 */
#include "win32/preview_window.h"

#include <utility>
#include <vector>

#include "app/preview_raster.h"
#include "win32/win32_text.h"

namespace {

constexpr wchar_t kClassName[] = L"Quarn2difPreview";
constexpr wchar_t kItemClassName[] = L"Quarn2difPreviewChannel";

// An item draws nothing: the preview paints under it, and frames the one
// that has the focus.
LRESULT CALLBACK ItemProcedure(HWND item, UINT message, WPARAM wParam, LPARAM lParam) {
  // The parent paints the band beneath an item and draws its focus frame, so a focus change must
  // repaint the parent; DLGC_WANTARROWS keeps the dialog manager from using arrow keys to move off
  // the item.
  switch (message) {
    case WM_PAINT:
      ValidateRect(item, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(GetParent(item), nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    default:
      return DefWindowProcW(item, message, wParam, lParam);
  }
}

bool RegisterClasses(HINSTANCE instance, WNDPROC procedure) {
  // The lambda runs on the first call only, so its result, success or failure, is returned on
  // every later call without retrying. The item class copies the main class and changes only its
  // procedure and name; if the main class fails, the item class is not tried.
  static const bool registered = [&] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    WNDCLASSEXW item = wc;
    item.lpfnWndProc = ItemProcedure;
    item.lpszClassName = kItemClassName;
    return RegisterClassExW(&wc) != 0 && RegisterClassExW(&item) != 0;
  }();
  return registered;
}

}  // namespace

void PaintShapes(HDC dc, const std::vector<PreviewShape>& shapes, int width, int height, HFONT font) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // the top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // If either the memory DC or the DIB cannot be made, whatever was made is released and nothing
  // is painted.
  if (memory == nullptr || bitmap == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    return;
  }
  const HGDIOBJ before = SelectObject(memory, bitmap);
  // RasterizeShapes writes straight into the DIB's pixels with a stride of width pixels; its
  // result decides below whether GDI draws lines too.
  const bool allPut = RasterizeShapes(shapes, static_cast<uint32_t*>(bits), width, height, static_cast<size_t>(width));
  // Texts are always drawn by GDI over the raster, in the given font or the stock GUI font when
  // none is given; DC_PEN lets SetDCPenColor recolour one pen per line without creating pens.
  SelectObject(memory, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SelectObject(memory, GetStockObject(DC_PEN));
  SetBkMode(memory, TRANSPARENT);
  for (const PreviewShape& s : shapes) {
    if (s.What == PreviewShape::Kind::Text) {
      SetTextColor(memory, static_cast<COLORREF>(s.Color));  // both 0x00BBGGRR
      RECT r{s.X1, s.Y1, s.X2, s.Y2};
      const std::wstring text = Wide(s.Text);
      DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &r,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | (s.AlignRight ? DT_RIGHT : DT_LEFT));
    } else if (!allPut && s.What == PreviewShape::Kind::Line && s.X1 != s.X2 && s.Y1 != s.Y2) {
      // Only when the raster did not put every shape, lines whose ends differ in both x and y are
      // drawn here; lines with an equal coordinate are not drawn by GDI.
      SetDCPenColor(memory, static_cast<COLORREF>(s.Color));
      MoveToEx(memory, s.X1, s.Y1, nullptr);
      LineTo(memory, s.X2, s.Y2);
    }
  }
  BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  // The old bitmap goes back into the memory DC before the DIB is deleted, since a bitmap still
  // selected into a DC cannot be deleted.
  SelectObject(memory, before);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

PreviewWindow::PreviewWindow(const WindowPresenter& presenter, HWND owner, UINT dpi,
                             std::function<void(const WindowEvent&)> events)
    : presenter_(presenter), events_(std::move(events)) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterClasses(instance, Procedure)) return;
  // The default size is scaled from 96 dpi: at 144 dpi the window is 800 * 144 / 96 = 1200 by 630
  // pixels.
  const int width = MulDiv(800, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
  const int height = MulDiv(420, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
  // this travels as creation data; Procedure stores it at WM_NCCREATE, so messages sent during
  // creation already reach HandleMessage.
  window_ = CreateWindowExW(0, kClassName, Wide(PreviewTitle(presenter.State.LogPath)).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, CW_USEDEFAULT, CW_USEDEFAULT, width, height, owner,
                            nullptr, instance, this);
  // On failure window_ stays null and TakeMessage refuses every message.
  if (window_ == nullptr) return;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
  // font_ may stay null, in which case PaintShapes uses the stock GUI font.
  font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  names_.Attach(window_, AccessibleRole::List);
  names_.Name(window_, Wide(PreviewTitle(presenter.State.LogPath)));
  Changed();
}

PreviewWindow::~PreviewWindow() {
  // Destroying the window also destroys its child items; the font is deleted only after the window
  // that painted with it is gone.
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

void PreviewWindow::Show() {
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  // Focus goes to the first item unless a child of the preview already holds it; with no focus
  // anywhere, GetParent of null is null, so the first item is focused.
  if (!items_.empty() && GetParent(GetFocus()) != window_) SetFocus(items_.front());
}

void PreviewWindow::Changed() {
  SetWindowTextW(window_, Wide(PreviewWindowTitle(presenter_)).c_str());
  PlaceItems();
  // No erase: Paint covers the whole client.
  InvalidateRect(window_, nullptr, FALSE);
}

// One item over each ticked channel's band, a tab stop named with its
// summary.
void PreviewWindow::PlaceItems() {
  // Surplus items are destroyed from the end and missing ones appended, so surviving items keep
  // their handles and order; every item is then moved onto its band and renamed. New items start
  // with no size and get their place in the last loop.
  const std::vector<std::u16string> names = PreviewItemNames(presenter_);
  while (items_.size() > names.size()) {
    DestroyWindow(items_.back());
    items_.pop_back();
  }
  while (items_.size() < names.size()) {
    HWND item = CreateWindowExW(WS_EX_TRANSPARENT, kItemClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0,
                                window_, nullptr, GetModuleHandleW(nullptr), nullptr);
    names_.Attach(item, AccessibleRole::ListItem);
    items_.push_back(item);
  }
  RECT client{};
  GetClientRect(window_, &client);
  for (size_t n = 0; n < names.size(); ++n) {
    // BandOf splits the client height among all names.size() bands; each item spans the full
    // client width.
    const Band band = BandOf(static_cast<int>(n), static_cast<int>(names.size()), client.bottom);
    SetWindowPos(items_[n], nullptr, 0, band.Top, client.right, band.Bottom - band.Top, SWP_NOZORDER | SWP_NOACTIVATE);
    names_.Name(items_[n], Wide(names[n]));
  }
}

void PreviewWindow::PaintInto(HDC dc, int width, int height) const {
  if (width <= 0 || height <= 0) return;
  // Until presenter_.Preview holds data, the picture is a white ground with one label at the top,
  // kPreviewLabelHeight high and 4 pixels in.
  const std::vector<PreviewShape> shapes =
      presenter_.Preview
          ? DrawPreview(*presenter_.Preview, PreviewChannels(presenter_), width, height)
          : std::vector<PreviewShape>{
                {PreviewShape::Kind::Fill, 0, 0, width, height, 0x00FFFFFF, {}, false},
                {PreviewShape::Kind::Text, 4, 0, width, kPreviewLabelHeight, 0, u"Reading the log\u2026", false}};
  PaintShapes(dc, shapes, width, height, font_);
  // The channel that has the keyboard's focus, framed.
  for (HWND item : items_) {
    // The focus frame goes on the final DC after the bitmap copy; the item's screen rectangle is
    // mapped, as two points, into the preview's client coordinates.
    if (GetFocus() != item) continue;
    RECT r{};
    GetWindowRect(item, &r);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
    DrawFocusRect(dc, &r);
  }
}

// Painted whole into a bitmap, then copied at once: no flicker.
void PreviewWindow::Paint() {
  PAINTSTRUCT paint{};
  // The whole client is painted whatever the update region, since PaintInto always draws all of
  // it.
  HDC dc = BeginPaint(window_, &paint);
  RECT client{};
  GetClientRect(window_, &client);
  PaintInto(dc, client.right, client.bottom);
  EndPaint(window_, &paint);
}

bool PreviewWindow::TakeMessage(MSG& message) {
  // Only messages for the preview itself or one of its direct children are taken; others go back
  // to the caller's loop.
  if (window_ == nullptr || (message.hwnd != window_ && GetParent(message.hwnd) != window_)) return false;
  if (message.message == WM_KEYDOWN && (message.wParam == VK_NEXT || message.wParam == VK_PRIOR)) {
    // Page Down steps +1 and Page Up -1, as a PreviewStep event; the key is swallowed.
    events_({WindowEvent::Kind::PreviewStep, message.wParam == VK_NEXT ? 1 : -1});
    return true;
  }
  // IsDialogMessageW moves the focus between items on Tab and turns Escape into WM_COMMAND
  // IDCANCEL, which HandleMessage takes as a hide.
  return IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT CALLBACK PreviewWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // window_ is set here, before CreateWindowExW returns, because WM_SIZE during creation calls
  // Changed, which uses it. Messages before WM_NCCREATE find no pointer and get the default
  // procedure.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<PreviewWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr ? self->HandleMessage(message, wParam, lParam)
                         : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT PreviewWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the whole client is painted
    case WM_SIZE:
      // A new size moves the items onto the new bands, retitles and repaints.
      Changed();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) ShowWindow(window_, SW_HIDE);  // Escape
      return 0;
    case WM_CLOSE:
      ShowWindow(window_, SW_HIDE);  // shown again as it was by the next F5
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}
