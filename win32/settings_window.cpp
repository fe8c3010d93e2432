/*
 * Builds and runs the main settings window: controls from WindowControls, a status bar and a
 * zero-size announcer, placed at 96-dpi layout coordinates and rescaled for the monitor. The
 * presenter works the window only through the WindowView callbacks that MakeView returns, and user
 * actions go back to it through events_ as WindowEvent values. Jobs handed over through view.Post
 * are queued under a mutex and run on the window's thread when kRunJobs arrives. RunUntilClosed
 * passes each message through TakeKey, the preview and the dialog manager before dispatching,
 * until the presenter is Closed. Build must run before ApplyScale, which uses the status bar.
 */
#include "win32/settings_window.h"

#include <commctrl.h>

#include <algorithm>

#include "app/several_logs.h"
#include "app/window_placement.h"
#include "win32/dialogs.h"
#include "win32/row_controls.h"
#include "win32/status_bar.h"
#include "win32/win32_text.h"

namespace {

constexpr wchar_t kClassName[] = L"Quarn2difSettingsWindow";
// A close button, no minimise or maximise button, no sizing border.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = 0;
constexpr int kIconResource = 1;

bool RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  // The icons are shared resources (LR_SHARED), so they are never destroyed here; a failed
  // registration is remembered and not retried.
  static const bool registered = [&] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);  // the standard dialog background
    wc.lpszClassName = kClassName;
    wc.hIcon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    wc.hIconSm =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    return RegisterClassExW(&wc) != 0;
  }();
  return registered;
}

// The export's jobs are waiting in the window's queue.
constexpr UINT kRunJobs = WM_APP + 1;

}  // namespace

SettingsWindow::SettingsWindow(ProgramState& state) : state_(state), presenter_{state, WindowView{}} {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance, Procedure)) return;
  // The window is first made at the unscaled layout size; Build then places the controls at layout
  // coordinates, and ApplyScale scales them and centres the window. presenter_ holds an empty
  // WindowView until Build fills it.
  window_ = CreateWindowExW(kExStyle, kClassName, Wide(kWindowTitle).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            kWindowWidth, kWindowHeight, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return;
  // dpi_ is read from the created window, so it is that of the monitor the window landed on.
  dpi_ = GetDpiForWindow(window_);
  Build();
  ApplyScale(nullptr);
  // The window's own menu opens the preview too.
  HMENU menu = GetSystemMenu(window_, FALSE);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // WM_SYSCOMMAND in HandleMessage turns this system menu item into a Preview event.
  AppendMenuW(menu, MF_STRING, kPreviewCommand, L"Preview\tF5");
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  // The first control in layout order with WS_TABSTOP gets the focus; headings, swatches and other
  // statics have none.
  for (const PlacedControl<HWND>& c : controls_) {
    if ((GetWindowLongW(c.Made, GWL_STYLE) & WS_TABSTOP) != 0) {
      SetFocus(c.Made);
      break;
    }
  }
}

SettingsWindow::~SettingsWindow() {
  presenter_.Export.Wait();  // nothing it posts reaches a window that is gone
  // The preview goes first: it is owned by window_, whose destruction would take the owned window
  // with it before PreviewWindow destroys its own handle.
  preview_.reset();
  if (window_ != nullptr) DestroyWindow(window_);
  // A static control never deletes the image it was given.
  for (HBITMAP image : swatches_) {
    if (image != nullptr) DeleteObject(image);
  }
  // Font and brush go last, after the controls that used them are destroyed.
  if (font_ != nullptr) DeleteObject(font_);
  if (markBrush_ != nullptr) DeleteObject(markBrush_);
}

HWND SettingsWindow::Control(int controlId) const { return ControlWithId(controls_, controlId); }

// MulDiv rounds: 20 layout pixels are 30 at 144 dpi and 25 at 120 dpi.
int SettingsWindow::Scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI); }

// One control of the layout, made, placed and named for a screen reader.
HWND SettingsWindow::MakeControl(const WindowControl& c, HINSTANCE instance) {
  // Any kind the switch does not name stays a plain STATIC control with the default style.
  const wchar_t* kind = L"STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD exStyle = 0;
  switch (c.Kind) {
    case ControlKind::Heading:
      style |= SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX;
      break;
    case ControlKind::CheckBox:
      kind = L"BUTTON";
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case ControlKind::TextField:
      kind = L"EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
      exStyle = WS_EX_CLIENTEDGE;  // sunken
      break;
    case ControlKind::Swatch:
      style |= SS_BITMAP | SS_NOTIFY;  // clicks reach the window; no border
      break;
    case ControlKind::Button:
      kind = L"BUTTON";
      style |= WS_TABSTOP | BS_PUSHBUTTON;
      break;
  }
  HWND control = CreateWindowExW(exStyle, kind, Wide(c.Text).c_str(), style, c.X, c.Y, c.Width, c.Height, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.Id)), instance, nullptr);
  if (c.Kind == ControlKind::TextField) {
    SendMessageW(control, EM_SETLIMITTEXT, 0, 0);  // no text is cut
    // The field's subclass turns a pasted line break into a space; a checkbox's subclass draws its
    // focus frame.
    SetWindowSubclass(control, TextFieldProcedure, 0, 0);
  }
  if (c.Kind == ControlKind::CheckBox) SetWindowSubclass(control, CheckBoxProcedure, 0, 0);
  if (c.Kind == ControlKind::Swatch) {
    const int id = c.Id;
    // A screen reader's press returns at once: the modal colour picker
    // opens from the message loop, not inside the reader's call.
    names_.Attach(control, RoleOf(c.Kind), [this, id, control] {
      // The message carries the swatch's own id and handle, so OnCommand matches it exactly like a
      // mouse click.
      PostMessageW(window_, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED), reinterpret_cast<LPARAM>(control));
    });
  } else {
    names_.Attach(control, RoleOf(c.Kind));
  }
  return control;
}

void SettingsWindow::Build() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  int rows = 0;
  for (const WindowControl& c : WindowControls(state_.Log.ColumnCount)) {
    // rows ends as the highest channel number among the checkboxes: one swatch image slot per row,
    // slot k - 1 for row k.
    if (c.Kind == ControlKind::CheckBox) rows = std::max(rows, c.Channel);
    controls_.push_back({c, MakeControl(c, instance)});
  }
  swatches_.assign(static_cast<size_t>(rows), nullptr);
  fieldTip_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
  // A maximum width makes the tooltip wrap long tips at 300 pixels instead of showing one line.
  SendMessageW(fieldTip_, TTM_SETMAXTIPWIDTH, 0, 300);
  // The view must be set before ShowTable, which fills the controls through it.
  presenter_.View = MakeView();
  ShowTable(presenter_);
  StartPreviewData(presenter_);

  // Created last: the status bar, placed by us, not by its own rules.
  status_ = std::make_unique<StatusBar>(window_, Wide(StatusText(state_)), Wide(StatusToolTip(state_)),
                                        !state_.MoreLogs.empty(), ProgressMaximum(state_), names_);
  // No size, so nothing of it is drawn; last, so no other control's place
  // among the window's children changes.
  announcer_ =
      CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_, nullptr, instance, nullptr);
  names_.Attach(announcer_, AccessibleRole::Announcement);
}

void SettingsWindow::ApplyScale(const RECT* suggested) {
  // The dialog font of the system, at this monitor's scale.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  HFONT font = nullptr;
  if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_) != FALSE) {
    font = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  // If the message font cannot be had, the stock GUI font is used.
  if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

  const int clientWidth = Scaled(kWindowWidth);
  const int clientHeight = Scaled(kWindowHeight);
  RECT frame{0, 0, clientWidth, clientHeight};
  // The frame grows outward from the wanted client rectangle, so frame.left and frame.top are
  // negative: the frame's thickness on those sides.
  AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi_);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  int x = 0;
  int y = 0;
  // suggested is the rectangle sent with WM_DPICHANGED; only its top left corner is used, the size
  // being computed here.
  if (suggested != nullptr) {
    x = suggested->left;
    y = suggested->top;
  } else {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    // CentredClientOrigin gets the work area, the client size and the four frame thicknesses, and
    // returns where the client's top left goes; adding frame.left and frame.top moves back to the
    // window's corner. With frame.left = -8, a client at x = 500 puts the window at 492.
    const ClientOrigin origin = CentredClientOrigin(
        {work.left, work.top, work.right - work.left, work.bottom - work.top}, clientWidth, clientHeight,
        {-frame.left, -frame.top, frame.right - clientWidth, frame.bottom - clientHeight});
    x = origin.X + frame.left;
    y = origin.Y + frame.top;
  }
  SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // Whatever frame the system really drew, the client area is what counts.
  RECT client{};
  GetClientRect(window_, &client);
  // If the client came out different, say 598 high instead of 600, the window grows by the
  // difference, 2 pixels, keeping its position.
  if (client.right != clientWidth || client.bottom != clientHeight) {
    SetWindowPos(window_, nullptr, 0, 0, width + clientWidth - client.right, height + clientHeight - client.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }

  for (const PlacedControl<HWND>& c : controls_) {
    SetWindowPos(c.Made, nullptr, Scaled(c.Control.X), Scaled(c.Control.Y), Scaled(c.Control.Width),
                 Scaled(c.Control.Height), SWP_NOZORDER | SWP_NOACTIVATE);
    // FALSE: no redraw per control; the whole window is invalidated once at the end.
    SendMessageW(c.Made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  // Sharp at any scale: each swatch's image is drawn anew at its size.
  for (int k = 1; k <= static_cast<int>(swatches_.size()); ++k) ShowColor(k, state_.Table[k].Color);

  // status_ must exist here, so ApplyScale can only run after Build.
  status_->ApplyScale(font, dpi_, clientWidth);

  // The old font is deleted only after every control holds the new one; the stock font is never
  // stored in font_, so it is never deleted.
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font == GetStockObject(DEFAULT_GUI_FONT) ? nullptr : font;
  InvalidateRect(window_, nullptr, TRUE);
}

void SettingsWindow::ShowColor(int k, int32_t color) {
  // Swatch k is control kColorSwatchBase + k and its slot is swatches_[k - 1]; the new image is
  // always kept, and the old one deleted once the control holds the new. A null image leaves the
  // swatch blank and the slot null.
  HBITMAP image = SwatchImage(Scaled(20), color);
  auto* shown = reinterpret_cast<HBITMAP>(
      SendMessageW(Control(kColorSwatchBase + k), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image)));
  HBITMAP& kept = swatches_[static_cast<size_t>(k - 1)];
  if (kept != nullptr) DeleteObject(kept);
  // STM_SETIMAGE returns the control's previous image; if that is neither the kept one nor the new
  // one, it is deleted as well.
  if (shown != nullptr && shown != kept && shown != image) DeleteObject(shown);
  kept = image;
}

LRESULT CALLBACK SettingsWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<SettingsWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<SettingsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // window_ is assigned only after CreateWindowExW returns, so every message during creation goes
  // to DefWindowProcW, and HandleMessage never sees another window.
  if (self == nullptr || self->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT SettingsWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case kRunJobs:
      RunJobs();
      return 0;
    case WM_CTLCOLOREDIT: {
      // A field that holds no number for a range: a light red ground.
      auto* const field = reinterpret_cast<HWND>(lParam);
      // Unmarked fields get the system's default colours; a marked one gets a brush made on first
      // need and kept until the destructor, with the text background set to the same colour.
      if (!marked_.contains(GetDlgCtrlID(field))) return DefWindowProcW(window_, message, wParam, lParam);
      if (markBrush_ == nullptr) markBrush_ = CreateSolidBrush(RGB(255, 210, 210));
      SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 210, 210));
      return reinterpret_cast<LRESULT>(markBrush_);
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so the value is masked;
      // kPreviewCommand matches only if its own low four bits are zero.
      if ((wParam & 0xFFF0) != kPreviewCommand) return DefWindowProcW(window_, message, wParam, lParam);
      events_({WindowEvent::Kind::Preview});
      return 0;
    case WM_CONTEXTMENU:
      ContextMenu(lParam);
      return 0;
    case WM_CLOSE:
      // The window stays on the screen until the program ends; the loop stops.
      events_({WindowEvent::Kind::Closed});
      return 0;
    case WM_ACTIVATE:
      // Back in the window, the focus returns to the control that had it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        // The focus is saved when the window loses activation; on return it is restored only if
        // that control is still a child, and returning 0 keeps DefWindowProcW from moving the
        // focus to the window itself.
        focus_ = GetFocus();
      } else if (focus_ != nullptr && IsChild(window_, focus_) != FALSE) {
        SetFocus(focus_);
        return 0;
      }
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_DPICHANGED:
      // HIWORD is the new vertical dpi, equal to the horizontal one; lParam is the system's
      // suggested window rectangle.
      dpi_ = HIWORD(wParam);
      ApplyScale(reinterpret_cast<const RECT*>(lParam));
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void SettingsWindow::RunJobs() {
  // Each job is taken under the lock but run outside it, so a job may Post further jobs without
  // deadlock; one kRunJobs message drains the whole queue, and later ones find it empty and
  // return.
  for (;;) {
    std::function<void()> job;
    {
      const std::lock_guard<std::mutex> lock(jobsMutex_);
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

void SettingsWindow::OnCommand(int id, int code, HWND from) {
  for (const PlacedControl<HWND>& c : controls_) {
    // The keyboard's OK and Cancel (1 and 2) come as commands of headings.
    if (c.Control.Id != id || c.Made != from) continue;
    // Both id and handle must match; a one-line field also sends EN_CHANGE when SetText sets its
    // text, so such changes arrive as Edit events too.
    if (c.Control.Kind == ControlKind::TextField && code == EN_CHANGE) events_({WindowEvent::Kind::Edit, id});
    const bool click = (c.Control.Kind == ControlKind::CheckBox || c.Control.Kind == ControlKind::Button)
                           ? code == BN_CLICKED
                           : c.Control.Kind == ControlKind::Swatch && code == STN_CLICKED;  // not STN_DBLCLK
    // A push button or a swatch never answers BM_GETCHECK with BST_CHECKED, so its event carries
    // false.
    if (click) events_({WindowEvent::Kind::Click, id, SendMessageW(c.Made, BM_GETCHECK, 0, 0) == BST_CHECKED});
    // Only the first matching control is handled; a command matching none is dropped.
    return;
  }
}

// A Min or Max field marked or not, and its tooltip: why it is marked, the log's range.
void SettingsWindow::MarkField(int id, bool marked, const std::u16string& tip) {
  HWND field = Control(id);
  // The field is repainted only when its mark changes, which makes it ask again for its colours
  // through WM_CTLCOLOREDIT.
  if (marked != marked_.contains(id)) {
    if (marked) {
      marked_.insert(id);
    } else {
      marked_.erase(id);
    }
    InvalidateRect(field, nullptr, TRUE);
  }
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // The tool is the field itself (TTF_IDISHWND, uId its handle); TTF_SUBCLASS lets the tooltip
  // watch the field's mouse messages on its own.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(field);
  const bool hadTip = tips_.contains(id);
  if (tip.empty()) {
    // An empty tip removes an existing one; with none there is nothing to send.
    if (!hadTip) return;
    tips_.erase(id);
    SendMessageW(fieldTip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  } else {
    // The text lives in tips_, so FieldTip returns it and the pointer given to the tooltip stays
    // valid while the entry does; a field that already had a tip is updated in place.
    std::wstring& text = tips_[id];
    text = Wide(tip);
    tool.lpszText = text.data();
    SendMessageW(fieldTip_, hadTip ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// What the presenter draws and reads, control by control.
WindowView SettingsWindow::MakeView() {
  WindowView view;
  view.SetBox = [this](int id, bool checked) {
    SendMessageW(Control(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  };
  view.SetText = [this](int id, const std::u16string& text) { SetWindowTextW(Control(id), Wide(text).c_str()); };
  view.Text = [this](int id) { return Text(WindowText(Control(id))); };
  // Control ids map back to rows: id kColorSwatchBase + k is swatch k.
  view.ShowColor = [this](int id, int32_t color) { ShowColor(id - kColorSwatchBase, color); };
  view.ShowProgress = [this](int32_t position) { status_->ShowProgress(position); };
  // The job is queued under jobsMutex_ and kRunJobs posted; it runs later on the window's thread,
  // never inside Post.
  view.Post = [this](std::function<void()> job) {
    {
      const std::lock_guard<std::mutex> lock(jobsMutex_);
      jobs_.push_back(std::move(job));
    }
    PostMessageW(window_, kRunJobs, 0, 0);
  };
  view.NameControl = [this](int id, const std::u16string& name) { names_.Name(Control(id), Wide(name)); };
  view.Describe = [this](int id, const std::u16string& text) { names_.Describe(Control(id), Wide(text)); };
  view.Announce = [this](const std::u16string& text) { names_.Announce(announcer_, Wide(text)); };
  view.MarkField = [this](int id, bool marked, const std::u16string& tip) { MarkField(id, marked, tip); };
  view.SetEnabled = [this](int id, bool enabled) { EnableWindow(Control(id), enabled ? TRUE : FALSE); };
  view.PickColor = [this](int32_t current, const std::u16string& title) {
    // The picker is modal and owned by this window; the value returned is whatever ActiveDialogs'
    // PickColor gives.
    return ActiveDialogs().PickColor(window_, current, title);
  };
  view.ShowMessage = [this](const std::u16string& message) { ActiveDialogs().ShowMessage(window_, message); };
  view.OpenPreview = [this] {
    // The preview is made once, on the first request, and kept; later requests only show it again.
    // Its events go straight into events_.
    if (!preview_) {
      preview_ =
          std::make_unique<PreviewWindow>(presenter_, window_, dpi_, [this](const WindowEvent& e) { events_(e); });
    }
    preview_->Show();
  };
  view.PreviewChanged = [this] {
    if (preview_) preview_->Changed();
  };
  // Clicks that queued up during the export come after this close message.
  view.Close = [this] { PostMessageW(window_, WM_CLOSE, 0, 0); };
  return view;
}

bool SettingsWindow::TakeKey(HWND control, WPARAM key, bool controlDown) {
  // Keys are taken only for this window or its descendants, so keys in the preview pass on.
  if (control == nullptr || (control != window_ && IsChild(window_, control) == FALSE)) return false;
  const int id = GetDlgCtrlID(control);
  if (key == VK_F4 || (key == VK_SPACE && controlDown)) {
    // F4 or Ctrl+Space asks for the colour of whichever control has the focus, by its id; the
    // presenter decides what that means.
    events_({WindowEvent::Kind::ColourKey, id});
    return true;
  }
  if (key == VK_ESCAPE) {
    events_({WindowEvent::Kind::Escape});
    return true;
  }
  if (key == VK_F5) {
    events_({WindowEvent::Kind::Preview});
    return true;
  }
  if (key == VK_RETURN && (id == kConvertButtonId || id == kResetButtonId)) {
    // Enter on Convert or Reset clicks that button through BM_CLICK, which sends the same
    // BN_CLICKED as the mouse.
    SendMessageW(control, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

// The window's context menu, at the pointer or (from the keyboard) at its corner.
void SettingsWindow::ContextMenu(LPARAM at) {
  // Screen coordinates are signed 16-bit values, negative on monitors left of or above the primary
  // one, hence the casts to short.
  POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  // -1 comes from the menu key or Shift+F10: the menu then opens at the client's top left corner.
  if (at == static_cast<LPARAM>(-1)) {
    point = {0, 0};
    ClientToScreen(window_, &point);
  }
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kPreviewCommand, L"Preview\tF5");
  const auto chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x, point.y, 0, window_, nullptr));
  DestroyMenu(menu);
  if (chosen == kPreviewCommand) events_({WindowEvent::Kind::Preview});
}

std::wstring SettingsWindow::FieldTip(int controlId) const {
  const auto found = tips_.find(controlId);
  return found == tips_.end() ? std::wstring() : found->second;
}

void SettingsWindow::RunUntilClosed() {
  MSG message;
  // The loop ends when the presenter is Closed, or when GetMessageW returns 0 on WM_QUIT or -1 on
  // error.
  while (!presenter_.Closed && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_KEYDOWN &&
        TakeKey(message.hwnd, message.wParam, (GetKeyState(VK_CONTROL) & 0x8000) != 0)) {
      continue;
    }
    // Tab and Shift+Tab, Space on a box or a button, as in a dialog.
    if (preview_ && preview_->TakeMessage(message)) continue;
    // The preview has had its chance first, since this window's dialog manager does not know its
    // items.
    if (IsDialogMessageW(window_, &message) != FALSE) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}
