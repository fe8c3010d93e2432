// The Win32 window over a log of our own, with the dialogs answered by the
// test: where its controls sit, what they are, and what their events do.
#include "win32/settings_window.h"

#include <commctrl.h>
#include <oleacc.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "system/utf.h"
#include "support/temp_dir.h"
#include "support/window_events.h"
#include "support/write_hold.h"
#include "win32/accessible_names.h"
#include "win32/dialogs.h"
#include "window_harness.h"

namespace {

// What the presenter names each control reaches a screen reader through MSAA;
// the swatch is a button a reader can press.
TEST(Win32Window, ScreenReadersHearWhatThePresenterNamed) {
  // A window over a log with two data columns. Control ids read as a kind of control in the tens
  // plus the row in the units: 101 is row 1's box, 111 its name, 152 row 2's maximum.
  OpenWindow w(2);
  EXPECT_EQ(ReadAccessible(w.At(101)).Name, L"Row 1, Column 1: enabled");
  EXPECT_EQ(ReadAccessible(w.At(111)).Name, L"Row 1, Column 1: name");
  EXPECT_EQ(ReadAccessible(w.At(152)).Name, L"Row 2, Column 2: maximum");
  // The name field's description is RowDescription of row 1's colour, so it follows the colour
  // rather than the text typed.
  EXPECT_EQ(ReadAccessible(w.At(111)).Description, W(Utf16ToUtf8(RowDescription(w.State.Table[1].Color))));
  const Read swatch = ReadAccessible(w.At(131));
  // The swatch's name carries both the colour's name and its red, green and blue values.
  EXPECT_EQ(swatch.Name, L"Row 1, Column 1: colour, magenta (219, 0, 220)");
  // The layout test shows the swatch is a static control, so its push-button role and Press action
  // come from the window, not from the standard object.
  EXPECT_EQ(swatch.Role, ROLE_SYSTEM_PUSHBUTTON);
  EXPECT_EQ(swatch.Action, L"Press");
  EXPECT_EQ(ReadAccessible(w.Window->ProgressBar()).Name, L"Export progress");
  EXPECT_EQ(ReadAccessible(w.Window->Status()).Name, L"Log file: log.csv");

  // COLORREF is 0x00BBGGRR, so 0x0000FF puts 255 in red, read back below as red (255, 0, 0).
  w.Dialogs.PickerAnswer = 0x0000FF;
  // Passing true makes the reader carry out the default action, as pressing it would.
  ReadAccessible(w.At(131), true);                  // pressed by the reader
  // The picker is modal, so pressing only posts the work. The reader's call comes back at once
  // instead of waiting on the dialog.
  EXPECT_TRUE(w.Dialogs.PickerOpenedWith.empty());  // its call returned before the modal picker opened
  // Dispatching the window's posted messages runs the press, which opens the picker once and takes
  // its answer.
  for (MSG message; PeekMessageW(&message, w.Window->Handle(), 0, 0, PM_REMOVE) != 0;) DispatchMessageW(&message);
  EXPECT_EQ(w.Dialogs.PickerOpenedWith.size(), 1u);
  EXPECT_EQ(ReadAccessible(w.At(131)).Name, L"Row 1, Column 1: colour, red (255, 0, 0)");
}

// Each control says what it is and how it stands, the same under Windows and
// Wine, whose standard objects report every control as a client with no state.
TEST(Win32Window, ScreenReadersHearRoleStateAndValue) {
  OpenWindow w(2);
  // Row 1's box starts ticked.
  const Read ticked = ReadAccessible(w.At(101));
  EXPECT_EQ(ticked.Role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_NE(ticked.State & STATE_SYSTEM_CHECKED, 0);
  EXPECT_NE(ticked.State & STATE_SYSTEM_FOCUSABLE, 0);
  // BM_CLICK toggles an auto check box. The reader's state must follow the control as it is now,
  // not as it was created.
  SendMessageW(w.At(101), BM_CLICK, 0, 0);
  EXPECT_EQ(ReadAccessible(w.At(101)).State & STATE_SYSTEM_CHECKED, 0);
  EXPECT_EQ(ReadAccessible(w.At(111)).Role, ROLE_SYSTEM_TEXT);
  for (const int button : {kConvertButtonId, kResetButtonId}) {
    const Read read = ReadAccessible(w.At(button));
    EXPECT_EQ(read.Role, ROLE_SYSTEM_PUSHBUTTON) << button;
    EXPECT_EQ(read.State & STATE_SYSTEM_UNAVAILABLE, 0) << button;
  }
  // The swatch has no WS_TABSTOP, so it must not report itself focusable.
  EXPECT_EQ(ReadAccessible(w.At(131)).State & STATE_SYSTEM_FOCUSABLE, 0);  // the swatch is out of the Tab order
  const Read progress = ReadAccessible(w.Window->ProgressBar());
  EXPECT_EQ(progress.Role, ROLE_SYSTEM_PROGRESSBAR);
  EXPECT_EQ(progress.Value, L"0%");
  // PBM_GETRANGE with FALSE returns the range's upper limit. Setting the position there must read
  // as 100%, as 0 read as 0%.
  const auto maximum = static_cast<WPARAM>(SendMessageW(w.Window->ProgressBar(), PBM_GETRANGE, FALSE, 0));
  SendMessageW(w.Window->ProgressBar(), PBM_SETPOS, maximum, 0);
  EXPECT_EQ(ReadAccessible(w.Window->ProgressBar()).Value, L"100%");
  EXPECT_EQ(ReadAccessible(w.Window->Status()).Role, ROLE_SYSTEM_STATUSBAR);
}

// What a screen reader hears from the window's alerts, in order: each
// alert's role and its name when it was raised.
std::vector<std::pair<long, std::wstring>> g_alerts;

// Kept out of context, so it runs on this thread's message loop, which heard() below pumps. It
// reads the control as soon as the event comes, as a reader does.
void CALLBACK HearAlert(HWINEVENTHOOK /*hook*/, DWORD /*event*/, HWND control, LONG object, LONG child,
                        DWORD /*thread*/, DWORD /*time*/) {
  // Only events raised for a control's own client object count, not for its children or other
  // objects.
  if (object != OBJID_CLIENT || child != CHILDID_SELF) return;
  const Read read = ReadAccessible(control);
  g_alerts.emplace_back(read.Role, read.Name);
}

// What changed away from the focus is raised as an alert, the event screen
// readers speak, from an object that reads as an alert with the text; the
// same text twice is raised twice. A reader reads the name when the event
// reaches it, so each step waits for its alert.
TEST(Win32Window, AnnouncementsAreAlertsAScreenReaderHears) {
  OpenWindow w(1);
  g_alerts.clear();
  // Only alert events from this process are hooked.
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, HearAlert,
                                             GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  // Waits, pumping messages, until at least count alerts have been heard, so each step's alert is
  // read before the next step changes the text.
  const auto heard = [](size_t count) { RunLoopUntil([count] { return g_alerts.size() >= count; }); };
  // A range field's text that makes a range problem is announced.
  SetWindowTextW(w.At(141), L"0,6");
  heard(1);
  // Reset twice in a row: the second alert has the same text and must still be raised.
  for (size_t count = 2; count <= 3; ++count) {
    SendMessageW(w.At(kResetButtonId), BM_CLICK, 0, 0);
    heard(count);
  }
  UnhookWinEvent(hook);
  // Alerts are compared as wide text, so the expected announcements go through the same UTF-8 to
  // wide step.
  const std::wstring reset = W(Utf16ToUtf8(std::u16string(kResetAnnouncement)));
  EXPECT_EQ(g_alerts,
            (std::vector<std::pair<long, std::wstring>>{
                {ROLE_SYSTEM_ALERT, W(Utf16ToUtf8(RangeAnnouncement(141, u"Column 1", RangeProblem(u"0,6", true))))},
                {ROLE_SYSTEM_ALERT, reset},
                {ROLE_SYSTEM_ALERT, reset}}));
}

class Win32WindowLayout : public testing::TestWithParam<int> {};

TEST_P(Win32WindowLayout, ControlsSitWhereTheLayoutPutsThem) {
  // The number of data columns, from the list at INSTANTIATE_TEST_SUITE_P.
  const int columns = GetParam();
  OpenWindow w(columns);
  const HWND window = w.Window->Handle();
  EXPECT_EQ(TextOf(window), L"Quarn Settings V0.71");
  RECT client{};
  GetClientRect(window, &client);
  // The client area is the same size whatever the column count.
  EXPECT_EQ(client.right, 480);
  EXPECT_EQ(client.bottom, 370);
  const LONG style = StyleOf(window);
  EXPECT_TRUE((style & WS_SYSMENU) && (style & WS_CAPTION) && (style & WS_VISIBLE));
  // A fixed size: no minimise or maximise box and no sizing frame.
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));

  // Centred on the work area, frame and all.
  RECT frame{};
  GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // The margins left and right, then top and bottom, may differ by one pixel, which an odd
  // leftover space forces.
  EXPECT_LE(std::abs((frame.left - monitor.rcWork.left) - (monitor.rcWork.right - frame.right)), 1);
  EXPECT_LE(std::abs((frame.top - monitor.rcWork.top) - (monitor.rcWork.bottom - frame.bottom)), 1);

  // Every control writes in the system's dialog font.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // The metrics are asked for at the window's own DPI, so the font height is compared at the
  // window's scale.
  ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, w.Window->Dpi()));
  const auto fontOf = [](HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    // Face name and height together identify the font for this comparison.
    return std::pair{std::wstring(font.lfFaceName), font.lfHeight};
  };
  const std::pair dialogFont{std::wstring(metrics.lfMessageFont.lfFaceName), metrics.lfMessageFont.lfHeight};

  // The presenter's list of controls for this many columns is what the window must have built.
  const std::vector<WindowControl> controls = WindowControls(w.State.Log.ColumnCount);
  HWND previous = nullptr;
  for (const WindowControl& c : controls) {
    const HWND control = w.At(c.Id);
    ASSERT_NE(control, nullptr) << c.Id;
    EXPECT_EQ(GetDlgCtrlID(control), c.Id);
    // Each control's rectangle is compared as left, top, width and height against the layout's
    // numbers.
    const RECT r = ClientRectOf(control);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
              (std::vector<LONG>{c.X, c.Y, c.Width, c.Height}))
        << c.Id;
    // Created in this order: each one follows the one before among the window's children.
    if (previous != nullptr) {
      // The next sibling in z-order is the next control created, and dialog Tab order follows it.
      EXPECT_EQ(GetWindow(previous, GW_HWNDNEXT), control) << c.Id;
    }
    previous = control;
    if (c.Kind != ControlKind::Swatch) {  // a swatch has no text
      EXPECT_EQ(fontOf(control), dialogFont) << c.Id;
    }
    const LONG s = StyleOf(control);
    switch (c.Kind) {
      case ControlKind::Heading:
        EXPECT_EQ(ClassOf(control), L"Static");
        EXPECT_EQ(s & SS_TYPEMASK, SS_CENTER);
        EXPECT_EQ(TextOf(control), std::wstring(c.Text.begin(), c.Text.end()));
        break;
      case ControlKind::CheckBox:
        EXPECT_EQ(ClassOf(control), L"Button");
        EXPECT_EQ(s & BS_TYPEMASK, BS_AUTOCHECKBOX);
        // The box has no caption of its own. Its label reaches readers through the name set in the
        // first test.
        EXPECT_EQ(TextOf(control), L"");
        break;
      case ControlKind::TextField:
        EXPECT_EQ(ClassOf(control), L"Edit");
        EXPECT_TRUE(s & ES_AUTOHSCROLL);
        EXPECT_TRUE(GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        break;
      case ControlKind::Swatch:
        EXPECT_EQ(ClassOf(control), L"Static");
        // A bitmap static. SS_NOTIFY is what makes a static control report clicks to its parent.
        EXPECT_EQ(s & SS_TYPEMASK, SS_BITMAP);
        EXPECT_TRUE(s & SS_NOTIFY);
        // Out of the Tab order, matching the unfocusable state read earlier.
        EXPECT_FALSE(s & WS_TABSTOP);
        break;
      case ControlKind::Button:
        EXPECT_EQ(ClassOf(control), L"Button");
        EXPECT_EQ(s & BS_TYPEMASK, BS_PUSHBUTTON);
        EXPECT_EQ(TextOf(control), std::wstring(c.Text.begin(), c.Text.end()));
        break;
    }
  }
  // The status bar comes last, along the bottom: the log's name centred, then the bar.
  const HWND status = w.Window->Status();
  // The status bar is created after every control.
  EXPECT_EQ(GetWindow(previous, GW_HWNDNEXT), status);
  EXPECT_EQ(fontOf(status), dialogFont);
  const RECT bar = ClientRectOf(status);
  // Full width, along the bottom of the client area.
  EXPECT_EQ((std::vector<LONG>{bar.left, bar.top, bar.right, bar.bottom}),
            (std::vector<LONG>{0, kWindowHeight - kStatusBarHeight, kWindowWidth, kWindowHeight}));
  int edges[2] = {};
  // SB_GETPARTS returns the number of parts and fills each part's right edge: the name's field,
  // then the progress field.
  ASSERT_EQ(SendMessageW(status, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges)), 2);
  EXPECT_EQ(edges[0], kStatusNameWidth);
  EXPECT_EQ(edges[1], kStatusNameWidth + kProgressFieldWidth);
  wchar_t name[64] = {};
  SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(name));
  // In a status bar part, a single leading tab centres the text.
  EXPECT_STREQ(name, L"\tlog.csv");
  RECT field{};
  SendMessageW(status, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&field));
  const RECT progress = ClientRectOf(w.Window->ProgressBar());
  // The progress bar fills the second part exactly.
  EXPECT_TRUE(EqualRect(&progress, &field));
  PBRANGE range{};
  SendMessageW(w.Window->ProgressBar(), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 0);
  // The range is 0 to 3 for every column count tried, 0 included.
  EXPECT_EQ(range.iHigh, 3);
  EXPECT_EQ(SendMessageW(w.Window->ProgressBar(), PBM_GETPOS, 0, 0), 0);
}

// No data columns, one, a few and many.
INSTANTIATE_TEST_SUITE_P(DataColumns, Win32WindowLayout, testing::Values(0, 1, 3, 9));

// What the window on Linux promises: a long log name loses its middle and
// shows whole in a tooltip, a pasted line break becomes a space, and a box
// with the focus shows it.
TEST(Win32Window, KeepsTheLinuxWindowsPromises) {
  // A name far wider than the status bar's name field.
  const std::string longName = "a long day of logging on the test bench " + std::string(40, 'x') + " end.csv";
  OpenWindow w(1, 3, longName);
  wchar_t shown[512] = {};
  SendMessageW(w.Window->Status(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(shown));
  const std::wstring status(shown);
  // The shown name keeps its start, puts an ellipsis (U+2026) where the middle was, and keeps its
  // end.
  EXPECT_EQ(status.rfind(L"\ta long day", 0), 0u) << status;
  EXPECT_NE(status.find(L'\u2026'), std::wstring::npos) << status;
  EXPECT_EQ(status.substr(status.size() - 7), L"end.csv") << status;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = w.Window->Status();
  wchar_t tip[512] = {};
  tool.lpszText = tip;
  // TTM_ENUMTOOLSW with index 0 fills the first tool and copies its text into tip.
  ASSERT_NE(SendMessageW(w.Window->LogNameTip(), TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)), 0);
  EXPECT_EQ(std::wstring(tip), W(longName));

  const HWND name = w.At(kNameFieldBase + 1);
  SetWindowTextW(name, L"");
  ASSERT_NE(OpenClipboard(w.Window->Handle()), 0);
  EmptyClipboard();
  // A bare line feed and a CR LF pair must each become one space.
  const std::wstring pasted = L"two\nlines\r\nhere";
  // The size counts the terminating null, which CF_UNICODETEXT needs.
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(data), pasted.c_str(), (pasted.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(data);
  // After SetClipboardData the clipboard owns the memory, so it is not freed here.
  SetClipboardData(CF_UNICODETEXT, data);
  CloseClipboard();
  SendMessageW(name, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(name), L"two lines here");

  // The box's pixels with and without the focus.
  const HWND box = w.At(kEnabledBoxBase + 1);
  // Forces a full repaint now, then reads every pixel of the box's client area.
  const auto pixels = [box] {
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT client{};
    GetClientRect(box, &client);
    HDC dc = GetDC(box);
    std::vector<COLORREF> all;
    for (int y = 0; y < client.bottom; ++y) {
      for (int x = 0; x < client.right; ++x) all.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(box, dc);
    return all;
  };
  // The focus is put elsewhere first, so the first reading is of the box without it.
  SetFocus(name);
  const std::vector<COLORREF> without = pixels();
  SetFocus(box);
  ASSERT_EQ(GetFocus(), box);
  // With the focus, the box must look different, as a drawn focus mark makes it.
  EXPECT_NE(pixels(), without);
}

TEST(Win32Window, TabAndShiftTabFollowTheOrderOfCreation) {
  OpenWindow w(3);
  std::vector<HWND> order;
  for (const WindowControl& c : WindowControls(w.State.Log.ColumnCount)) {
    // Only boxes, fields and buttons take the Tab key; headings and swatches are left out.
    if (c.Kind == ControlKind::CheckBox || c.Kind == ControlKind::TextField || c.Kind == ControlKind::Button) {
      order.push_back(w.At(c.Id));
    }
  }
  const HWND window = w.Window->Handle();
  for (size_t i = 0; i < order.size(); ++i) {
    // The modulo wraps the last control round to the first.
    EXPECT_EQ(GetNextDlgTabItem(window, order[i], FALSE), order[(i + 1) % order.size()]) << i;
    // Shift+Tab from each control's successor must come back to it.
    EXPECT_EQ(GetNextDlgTabItem(window, order[(i + 1) % order.size()], TRUE), order[i]) << i;
  }
}

// While the export runs, the window answers a screen reader: a name read
// from another thread is answered with the export held in its first write.
TEST(Win32Window, AScreenReaderIsAnsweredDuringTheExport) {
  OpenWindow w(2, 1000);
  // Holds the export at its first write until Release, so the reader's call comes while the export
  // is running.
  FirstWriteHold hold;
  std::wstring name;
  std::atomic<bool> answered{false};
  std::thread reader([&] {
    // The reader starts only once the export is held.
    RunLoopUntil([&hold] { return hold.Reached(); });
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // as a screen reader's thread is
    name = ReadAccessible(w.At(kConvertButtonId)).Name;
    CoUninitialize();
    answered = true;
    // Releasing only after the answer shows the window answered while the export was still held.
    hold.Release();
  });
  // The click starts the export. RunUntilExported pumps until it finishes.
  SendMessageW(w.At(kConvertButtonId), BM_CLICK, 0, 0);
  const bool exported = w.RunUntilExported();
  // The reader's calls are answered by this thread's loop, whenever they come.
  RunLoopUntil([&answered] { return answered.load(); });
  reader.join();
  ASSERT_TRUE(exported);
  EXPECT_TRUE(hold.ReleasedWhileHeld());
  EXPECT_EQ(name, L"Convert");
}

// Leaves the next popup menu, or chooses its first item, from within its loop once it is open.
void AnswerTheNextMenu(bool choose) {
  // Static because the timer callback below converts to a plain function pointer and cannot
  // capture.
  static bool chosen = false;
  chosen = choose;
  // A thread timer with no window. The menu's own modal loop dispatches it, so it runs while the
  // menu is open.
  SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) {
    HWND menu = FindWindowW(L"#32768", nullptr);
    // Checks again every 20 ms until the standard popup-menu class has a visible window.
    if (menu == nullptr || IsWindowVisible(menu) == 0) return;  // not open yet: the timer comes again
    KillTimer(nullptr, timer);
    if (!chosen) {
      // Closes the menu with nothing chosen.
      EndMenu();
      return;
    }
    // Posted, not sent, so the menu's loop takes them in order: Down highlights the first item and
    // Return chooses it.
    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  });
}

// Each control and key hands its event on, and does nothing of its own: what
// the presenter does with it is tested with the presenter.
TEST(Win32Window, EachControlForwardsItsEvent) {
  OpenWindow w(3);
  EventRecord events;
  // Every event the window hands on is recorded here rather than reaching a presenter.
  w.Window->SendEventsTo(events.Taker());
  using Kind = WindowEvent::Kind;
  // BM_CLICK presses a control as a mouse click would.
  const auto click = [&](int id) { SendMessageW(w.At(id), BM_CLICK, 0, 0); };
  // TakeKey reports whether the window kept the key. A key not taken goes on to the control.
  const auto key = [&](int id, WPARAM k, bool controlDown, bool taken) {
    EXPECT_EQ(w.Window->TakeKey(w.At(id), k, controlDown), taken) << id;
  };
  const HWND window = w.Window->Handle();
  // Runs each case in turn and expects exactly the listed events from it.
  ExpectEach(
      events,
      std::vector<ForwardCase>{
          {"a checked box clicked", [&] { click(101); }, {{Kind::Click, 101, false}}},
          {"an unchecked box clicked",
           [&] { w.Window->View().SetBox(102, false), click(102); },
           {{Kind::Click, 102, true}}},
          {"a field's text changed", [&] { SetWindowTextW(w.At(112), L"x"); }, {{Kind::Edit, 112}}},
          {"a left click on a swatch",
           [&] { ClickSwatch(w.At(133), WM_LBUTTONDOWN, WM_LBUTTONUP); },
           {{Kind::Click, 133}}},
          // A right click anywhere but in a field opens the window's menu.
          {"a right click on a swatch, the menu left",
           [&] {
             AnswerTheNextMenu(false);
             ClickSwatch(w.At(133), WM_RBUTTONDOWN, WM_RBUTTONUP);
           },
           {}},
          {"Preview chosen in the menu of a right click",
           [&] {
             AnswerTheNextMenu(true);
             ClickSwatch(w.At(133), WM_RBUTTONDOWN, WM_RBUTTONUP);
           },
           {{Kind::Preview}}},
          {"a double click's second press on a swatch",
           [&] { ClickSwatch(w.At(133), WM_LBUTTONDBLCLK, WM_LBUTTONUP); },
           {}},
          {"Convert clicked", [&] { click(kConvertButtonId); }, {{Kind::Click, kConvertButtonId}}},
          {"Reset clicked", [&] { click(kResetButtonId); }, {{Kind::Click, kResetButtonId}}},
          {"Enter on Convert",
           [&] { key(kConvertButtonId, VK_RETURN, false, true); },
           {{Kind::Click, kConvertButtonId}}},
          {"Enter on Reset", [&] { key(kResetButtonId, VK_RETURN, false, true); }, {{Kind::Click, kResetButtonId}}},
          {"F4 in a unit field", [&] { key(122, VK_F4, false, true); }, {{Kind::ColourKey, 122}}},
          {"Ctrl+Space on a box", [&] { key(101, VK_SPACE, true, true); }, {{Kind::ColourKey, 101}}},
          {"Space alone on a box, which the box takes", [&] { key(101, VK_SPACE, false, false); }, {}},
          {"Escape in a field", [&] { key(121, VK_ESCAPE, false, true); }, {{Kind::Escape}}},
          // Enter and Escape also come as commands 1 and 2, which are headings'.
          {"the dialog keys' commands",
           [&] {
             // IDOK with a handle and IDCANCEL without one, as the dialog manager sends them for
             // Enter and Escape.
             SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(w.At(IDOK)));
             SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
           },
           {}},
          {"F5 in a field", [&] { key(112, VK_F5, false, true); }, {{Kind::Preview}}},
          {"Preview in the window's menu",
           [&] {
             // The preview command is added to the window's system menu, with F5 shown beside its
             // name.
             HMENU menu = GetSystemMenu(window, FALSE);
             wchar_t text[64] = {};
             GetMenuStringW(menu, SettingsWindow::kPreviewCommand, text, 64, MF_BYCOMMAND);
             EXPECT_EQ(std::wstring(text), L"Preview\tF5");
             SendMessageW(window, WM_SYSCOMMAND, SettingsWindow::kPreviewCommand, 0);
           },
           {{Kind::Preview}}},
          {"the close button", [&] { SendMessageW(window, WM_CLOSE, 0, 0); }, {{Kind::Closed}}},
      });
}

// Each call of the view draws or reads its own control, as a screen reader
// reads it too; drawing reports no click: what is drawn when is the presenter's.
TEST(Win32Window, EachViewCallDrawsItsControl) {
  OpenWindow w(3);
  EventRecord events;
  w.Window->SendEventsTo(events.Taker());
  // The view the presenter draws through, called directly here.
  const WindowView& view = w.Window->View();
  using Kind = WindowEvent::Kind;
  // Each case does its step, checks the control and how a reader reads it, and expects only the
  // listed events.
  ExpectEach(events,
             std::vector<DrawCase>{
                 {"SetBox",
                  [&] { view.SetBox(101, false); },
                  [&] {
                    return SendMessageW(w.At(101), BM_GETCHECK, 0, 0) == BST_UNCHECKED &&
                           (ReadAccessible(w.At(101)).State & STATE_SYSTEM_CHECKED) == 0;
                  },
                  {}},
                 {"SetText",
                  [&] { view.SetText(112, u"\u00D6ltemp"); },
                  [&] { return TextOf(w.At(112)) == L"\u00D6ltemp"; },
                  {{Kind::Edit, 112}}},
                 {"Text",
                  [&] { SetWindowTextW(w.At(113), L"typed"); },
                  [&] { return view.Text(113) == u"typed"; },
                  {{Kind::Edit, 113}}},
                 {"ShowColor",
                  [&] { view.ShowColor(131, 0x00123456); },
                  [&] {
                    const SwatchPixels swatch = PixelsOf(w.At(131));
                    // 20 by 20 at 24 bits is 400 pixels, each of them the colour given.
                    return swatch.Width == 20 && swatch.Height == 20 && swatch.BitsPerPixel == 24 &&
                           swatch.Colors == std::vector<int32_t>(400, 0x00123456);
                  },
                  {}},
                 {"ShowColor, black",
                  [&] { view.ShowColor(132, 0); },
                  [&] { return PixelsOf(w.At(132)).Colors == std::vector<int32_t>(400, 0); },
                  {}},
                 {"NameControl",
                  [&] { view.NameControl(121, u"Row 1, x: unit"); },
                  [&] { return ReadAccessible(w.At(121)).Name == L"Row 1, x: unit"; },
                  {}},
                 {"Describe",
                  [&] { view.Describe(121, u"colour red"); },
                  [&] { return ReadAccessible(w.At(121)).Description == L"colour red"; },
                  {}},
                 {"MarkField",
                  [&] { view.MarkField(141, true, u"why"); },
                  [&] { return w.Window->FieldTip(141) == L"why" && w.Window->FieldMarked(141); },
                  {}},
                 {"MarkField, a tip alone",
                  [&] { view.MarkField(141, false, u"in this log: 1 to 2"); },
                  [&] { return w.Window->FieldTip(141) == L"in this log: 1 to 2" && !w.Window->FieldMarked(141); },
                  {}},
                 {"MarkField, unmarked",
                  [&] { view.MarkField(141, false, u""); },
                  [&] { return w.Window->FieldTip(141).empty(); },
                  {}},
                 {"SetEnabled",
                  [&] { view.SetEnabled(kResetButtonId, false); },
                  [&] {
                    return IsWindowEnabled(w.At(kResetButtonId)) == 0 &&
                           (ReadAccessible(w.At(kResetButtonId)).State & STATE_SYSTEM_UNAVAILABLE) != 0;
                  },
                  {}},
                 {"ShowProgress",
                  [&] { view.ShowProgress(2); },
                  [&] { return SendMessageW(w.Window->ProgressBar(), PBM_GETPOS, 0, 0) == 2; },
                  {}},
                 {"PickColor",
                  [&] { w.Dialogs.PickerAnswer = 0x0000FF; },
                  [&] {
                    // PickColor returns the picker's answer and opens the picker with the colour
                    // it was given.
                    return view.PickColor(0x112233, u"Colour of row 1") == 0x0000FF &&
                           w.Dialogs.PickerOpenedWith == std::vector<int32_t>{0x112233};
                  },
                  {}},
                 {"ShowMessage",
                  [&] { view.ShowMessage(u"not converted"); },
                  [&] { return w.Dialogs.Messages == std::vector<std::u16string>{u"not converted"}; },
                  {}},
                 {"Close, which comes back as the close message",
                  [&] { view.Close(); },
                  [&] {
                    // Close only posts WM_CLOSE. Dispatching it here turns it into the Closed
                    // event.
                    const bool posted = w.ClosePosted();
                    for (MSG m; PeekMessageW(&m, w.Window->Handle(), WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;)
                      DispatchMessageW(&m);
                    return posted;
                  },
                  {{Kind::Closed}}},
             });
}

TEST(Win32Window, AtAnotherScaleTheSameLayoutIsScaledAndSwatchesStaySharp) {
  OpenWindow w(3);
  RECT suggested{10, 20, 10 + 800, 20 + 600};
  // From 96 to 144 DPI, a scale of 3/2, with a suggested rectangle of 800 by 600.
  SendMessageW(w.Window->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT client{};
  GetClientRect(w.Window->Handle(), &client);
  // The client is the layout scaled, 480 by 370 times 3/2, whatever the suggested size.
  EXPECT_EQ(client.right, 720);
  EXPECT_EQ(client.bottom, 555);
  for (const WindowControl& c : WindowControls(w.State.Log.ColumnCount)) {
    const RECT r = ClientRectOf(w.At(c.Id));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
              (std::vector<LONG>{MulDiv(c.X, 3, 2), MulDiv(c.Y, 3, 2), MulDiv(c.Width, 3, 2), MulDiv(c.Height, 3, 2)}))
        << c.Id;
  }
  const SwatchPixels swatch = PixelsOf(w.At(132));
  // 20 times 3/2 is 30, and 900 pixels are 30 by 30, every one the row's colour. The bitmap is
  // made again at the new size, not stretched.
  EXPECT_EQ(swatch.Width, 30);
  EXPECT_EQ(swatch.Colors, std::vector<int32_t>(900, w.State.Table[2].Color));
  const RECT bar = ClientRectOf(w.Window->Status());
  // 525 is the scaled height of 555 less a status bar 30 high.
  EXPECT_EQ(bar.top, 525);
  int edges[2] = {};
  SendMessageW(w.Window->Status(), SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges));
  // The progress field's right edge moves with the scale as well.
  EXPECT_EQ(edges[1], 713);
}

}  // namespace
