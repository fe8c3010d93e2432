// The Win32 preview: what only it does. It paints the shapes app/ draws with
// GDI, follows the settings window at once, and is a list of channels for
// screen readers and the keyboard.
#include "win32/preview_window.h"

#include <gtest/gtest.h>

#include <set>

#include "support/window_events.h"
#include "window_harness.h"

namespace {

// Every colour the preview paints at width x height, as 0x00BBGGRR.
std::set<int32_t> ColoursOf(const PreviewWindow& preview, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ before = SelectObject(dc, bitmap);
  preview.PaintInto(dc, width, height);
  GdiFlush();
  std::set<int32_t> colours;
  const auto* pixels = static_cast<const uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) {
    const uint32_t p = pixels[i];  // 0x00RRGGBB
    colours.insert(static_cast<int32_t>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF)));
  }
  SelectObject(dc, before);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return colours;
}

// The preview opened by the presenter's call, once the data read beside the
// window has come.
PreviewWindow* OpenedPreview(const OpenWindow& settings) {
  settings.Window->View().OpenPreview();
  PreviewWindow* preview = settings.Window->Preview();
  const auto read = [preview] {
    return preview->Items().size() == 3 &&
           ReadAccessible(preview->Items()[0]).Name.find(L"in this log") != std::wstring::npos;
  };
  RunLoopUntil(read);
  EXPECT_TRUE(read()) << "the data never came";
  return preview;
}

struct OpenPreview {
  OpenWindow Settings{3, 200};
  PreviewWindow* Preview = OpenedPreview(Settings);
};

TEST(Win32Preview, PaintsEachChannelAndFollowsEditsAtOnce) {
  OpenPreview w;
  EXPECT_NE(IsWindowVisible(w.Preview->Handle()), 0);
  EXPECT_EQ(TextOf(w.Preview->Handle()), L"Preview: log.csv");
  const int32_t magenta = 0x00DC00DB;  // row 1's colour
  EXPECT_TRUE(ColoursOf(*w.Preview, 400, 300).contains(magenta));

  // A colour chosen, a box unticked: painted at once, without reading the log again.
  w.Settings.Dialogs.PickerAnswer = 0x0000FF00;
  ClickSwatch(w.Settings.At(131), WM_LBUTTONDOWN, WM_LBUTTONUP);
  const std::set<int32_t> after = ColoursOf(*w.Preview, 400, 300);
  EXPECT_FALSE(after.contains(magenta));
  EXPECT_TRUE(after.contains(0x0000FF00));
  SendMessageW(w.Settings.At(102), BM_CLICK, 0, 0);
  EXPECT_EQ(w.Preview->Items().size(), 2u);
  SetWindowTextW(w.Settings.At(113), L"Boost");
  EXPECT_EQ(ReadAccessible(w.Preview->Items()[1]).Name.rfind(L"Boost", 0), 0u);
}

// A list of channels, each item read with its summary; Tab goes from one to
// the next; Page Down and Up step through the logs; Escape hides the preview.
TEST(Win32Preview, AListOfChannelsAScreenReaderReads) {
  OpenPreview w;
  EXPECT_EQ(ReadAccessible(w.Preview->Handle()).Role, ROLE_SYSTEM_LIST);
  const Read first = ReadAccessible(w.Preview->Items()[0]);
  EXPECT_EQ(first.Role, ROLE_SYSTEM_LISTITEM);
  EXPECT_NE(first.State & STATE_SYSTEM_FOCUSABLE, 0);
  EXPECT_EQ(first.Name.rfind(L"Column 1, ", 0), 0u) << first.Name;
  EXPECT_NE(first.Name.find(L"; colour magenta (219, 0, 220)"), std::wstring::npos) << first.Name;

  const HWND preview = w.Preview->Handle();
  EXPECT_EQ(GetNextDlgTabItem(preview, w.Preview->Items()[0], FALSE), w.Preview->Items()[1]);
  EventRecord events;
  w.Settings.Window->SendEventsTo(events.Taker());
  for (const WPARAM key : {WPARAM{VK_NEXT}, WPARAM{VK_PRIOR}}) {
    MSG page{w.Preview->Items()[1], WM_KEYDOWN, key, 0, 0, {}};
    EXPECT_TRUE(w.Preview->TakeMessage(page));
  }
  EXPECT_EQ(events.Take(),
            (std::vector<WindowEvent>{{WindowEvent::Kind::PreviewStep, 1}, {WindowEvent::Kind::PreviewStep, -1}}));
  MSG escape{w.Preview->Items()[0], WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(w.Preview->TakeMessage(escape));
  EXPECT_EQ(IsWindowVisible(preview), 0);
}

}  // namespace
