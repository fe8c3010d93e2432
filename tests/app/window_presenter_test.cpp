// The window's behaviour against a view that records what it is told: the
// Qt and the Win32 window only bind their controls to it.
#include "app/window_presenter.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "system/utf.h"
#include "support/temp_dir.h"

namespace {

struct Recorded {
  std::map<int, bool> boxes;
  std::map<int, std::u16string> texts;  // what a field shows; the user may type over it
  std::map<int, int32_t> colors;
  std::map<int, std::u16string> names;
  std::vector<int32_t> progress;
  std::vector<int32_t> pickerOpenedWith;
  int32_t pickerAnswer = -1;
  std::vector<std::u16string> failures;
  int closes = 0;
};

WindowView RecordingView(Recorded& r) {
  WindowView v;
  v.setBox = [&r](int id, bool checked) { r.boxes[id] = checked; };
  v.setText = [&r](int id, const std::u16string& text) { r.texts[id] = text; };
  v.text = [&r](int id) { return r.texts[id]; };
  v.showColor = [&r](int id, int32_t color) { r.colors[id] = color; };
  v.nameControl = [&r](int id, const std::u16string& name) { r.names[id] = name; };
  v.showProgress = [&r](int32_t position) { r.progress.push_back(position); };
  v.pickColor = [&r](int32_t current) {
    r.pickerOpenedWith.push_back(current);
    return r.pickerAnswer;
  };
  v.reportFailure = [&r](const std::u16string& file, const std::u16string&) { r.failures.push_back(file); };
  v.close = [&r] { ++r.closes; };
  return v;
}

// A log of three data channels and rows data rows, opened as the program opens it.
struct Opened {
  TempDir dir;
  ProgramState state;
  Recorded seen;
  WindowPresenter presenter{state, {}};
  explicit Opened(int rows = 3) {
    std::string log = "\"Time\",\"Lambda\",\"Engine speed\",\"Boost\"\r\n";
    for (int r = 0; r <= rows; ++r) log += "12:00:00.000,0.98,850,1.2\r\n";
    WriteBytes(dir.File("log.csv"), log);
    EXPECT_TRUE(OpenLog(state, Utf8ToUtf16(dir.File("log.csv"))));
    presenter.view = RecordingView(seen);
    ShowTable(presenter);
  }
};

TEST(WindowPresenter, ShowsEveryRowAsTheTableHasIt) {
  Opened w;
  for (int k = 1; k <= 3; ++k) {
    const Channel& c = w.state.table[k];
    EXPECT_EQ(w.seen.boxes[kEnabledBoxBase + k], c.Enabled != 0) << k;
    EXPECT_EQ(w.seen.colors[kColorSwatchBase + k], c.Color) << k;
    EXPECT_EQ(w.seen.texts[kNameFieldBase + k], c.Name) << k;
    EXPECT_EQ(w.seen.texts[kUnitFieldBase + k], c.Unit) << k;
    EXPECT_EQ(w.seen.texts[kMinFieldBase + k], c.Min) << k;
    EXPECT_EQ(w.seen.texts[kMaxFieldBase + k], c.Max) << k;
    EXPECT_EQ(w.seen.names[kMaxFieldBase + k], u"Max: " + c.Name) << k;
  }
  EXPECT_EQ(w.seen.texts[kNameFieldBase + 2], u"Engine speed");
  EXPECT_EQ(w.seen.boxes.size(), 3u);
}

TEST(WindowPresenter, ClicksChangeTheTableAtOnce) {
  Opened w;
  ControlClicked(w.presenter, kEnabledBoxBase + 2, false);
  EXPECT_EQ(w.state.table[2].Enabled, 0);
  // A cancelled picker changes and draws nothing; a chosen colour, black too, is taken.
  const int32_t before = w.state.table[1].Color;
  w.seen.colors.clear();
  ControlClicked(w.presenter, kColorSwatchBase + 1);
  EXPECT_EQ(w.seen.pickerOpenedWith, std::vector<int32_t>{before});
  EXPECT_EQ(w.state.table[1].Color, before);
  EXPECT_TRUE(w.seen.colors.empty());
  w.seen.pickerAnswer = 0;
  ControlClicked(w.presenter, kColorSwatchBase + 1);
  EXPECT_EQ(w.state.table[1].Color, 0);
  EXPECT_EQ(w.seen.colors[kColorSwatchBase + 1], 0);
  // Reset: the defaults and the header's names, drawn again over what was typed.
  w.seen.texts[kNameFieldBase + 2] = u"typed";
  ControlClicked(w.presenter, kResetButtonId);
  EXPECT_EQ(w.state.table[2].Enabled, 1);
  EXPECT_EQ(w.seen.boxes[kEnabledBoxBase + 2], true);
  EXPECT_EQ(w.seen.texts[kNameFieldBase + 2], u"Engine speed");
  EXPECT_NE(w.state.table[1].Color, 0);
}

TEST(WindowPresenter, ConvertTakesTheTypedTextsOnceAndCloses) {
  Opened w(250);
  w.seen.texts[kNameFieldBase + 1] = u"Air fuel";
  w.seen.texts[kUnitFieldBase + 3] = u"bar";
  ControlClicked(w.presenter, kConvertButtonId);
  ControlClicked(w.presenter, kConvertButtonId);  // queued during the export: nothing more
  EXPECT_EQ(w.state.table[1].Name, u"Air fuel");
  EXPECT_EQ(w.state.table[3].Unit, u"bar");
  EXPECT_EQ(w.seen.closes, 1);
  EXPECT_TRUE(w.seen.failures.empty());
  ASSERT_FALSE(w.seen.progress.empty());
  EXPECT_EQ(w.seen.progress.back(), 250);  // the end is always shown
  EXPECT_NE(ReadBytes(w.dir.File("log.dif")).find("\"Air_fuel ("), std::string::npos);
}

TEST(WindowPresenter, AFailedExportIsReportedOnceAndClosedClicksChangeNothing) {
  Opened w;
  WriteBytes(w.dir.File("log.dif"), "");
#ifdef _WIN32
  SetFileAttributesA(w.dir.File("log.dif").c_str(), FILE_ATTRIBUTE_READONLY);
#else
  ASSERT_EQ(remove(w.dir.File("log.dif").c_str()), 0);
  ASSERT_EQ(mkdir(w.dir.File("log.dif").c_str(), 0700), 0);  // nothing can take its place
#endif
  ControlClicked(w.presenter, kConvertButtonId);
  EXPECT_EQ(w.seen.failures, std::vector<std::u16string>{Utf8ToUtf16(w.dir.File("log.dif"))});
  EXPECT_EQ(w.seen.closes, 1);
  WindowClosed(w.presenter);
  ControlClicked(w.presenter, kEnabledBoxBase + 1, false);
  ControlClicked(w.presenter, kColorSwatchBase + 1);
  EXPECT_EQ(w.state.table[1].Enabled, 1);
  EXPECT_TRUE(w.seen.pickerOpenedWith.empty());
#ifdef _WIN32
  SetFileAttributesA(w.dir.File("log.dif").c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

TEST(WindowPresenter, TheProgressBarIsDrawnSparingly) {
  Opened w;
  const auto start = std::chrono::steady_clock::now();
  for (int32_t n = 100; n <= 1000000; n += 100) ReportProgress(w.presenter, n, 1000000);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LE(static_cast<long long>(w.seen.progress.size()), ms.count() / 50 + 2);
  EXPECT_EQ(w.seen.progress.back(), 1000000);  // the end is always shown
}

}  // namespace
