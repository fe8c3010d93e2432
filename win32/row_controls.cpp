#include "win32/row_controls.h"

#include "app/window_layout.h"
#include "win32/win32_text.h"

std::wstring WindowText(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

HBITMAP SwatchImage(int side, int32_t color) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = side;
  info.bmiHeader.biHeight = -side;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP image = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (image == nullptr || bits == nullptr) return image;
  const size_t stride = (static_cast<size_t>(side) * 3 + 3) & ~size_t{3};
  auto* bytes = static_cast<unsigned char*>(bits);
  const Rgb rgb = RgbOf(color);
  for (int y = 0; y < side; ++y) {
    unsigned char* pixel = bytes + stride * static_cast<size_t>(y);
    for (int x = 0; x < side; ++x, pixel += 3) {
      pixel[0] = static_cast<unsigned char>(rgb.Blue);
      pixel[1] = static_cast<unsigned char>(rgb.Green);
      pixel[2] = static_cast<unsigned char>(rgb.Red);
    }
  }
  GdiFlush();
  return image;
}

// A one-line field takes a pasted line break as a space, as the window on
// Linux does; the system's own field would drop everything after it.
LRESULT CALLBACK TextFieldProcedure(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                    DWORD_PTR /*data*/) {
  if (message == WM_PASTE && (GetWindowLongW(field, GWL_STYLE) & ES_READONLY) == 0 &&
      IsClipboardFormatAvailable(CF_UNICODETEXT) != 0 && OpenClipboard(field) != 0) {
    std::wstring pasted;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
        pasted = text;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    const std::wstring line(Wide(OneLineText(Text(pasted))));
    SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(line.c_str()));
    return 0;
  }
  return DefSubclassProc(field, message, wParam, lParam);
}

// A box without a caption has nowhere for the system to draw its focus mark:
// it goes around the whole control.
LRESULT CALLBACK CheckBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                   DWORD_PTR /*data*/) {
  const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    InvalidateRect(box, nullptr, TRUE);
  } else if (message == WM_PAINT && GetFocus() == box) {
    RECT client{};
    GetClientRect(box, &client);
    HDC dc = GetDC(box);
    DrawFocusRect(dc, &client);
    ReleaseDC(box, dc);
  }
  return result;
}
