// The window's behaviour against a view that records what it is told: the
// Qt and the Win32 window only bind their controls to it.
#include "app/window_presenter.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/several_logs.h"
#include "system/utf.h"
#include "support/temp_dir.h"

namespace {

struct Recorded {
  std::map<int, bool> Boxes;
  std::map<int, std::u16string> Texts;  // what a field shows; the user may type over it
  std::map<int, int32_t> Colors;
  std::map<int, std::u16string> Names;
  std::map<int, std::u16string> Marks;  // a Min or Max field's tooltip
  std::map<int, bool> Marked;
  std::map<int, std::u16string> Descriptions;
  std::map<int, bool> Enabled;
  std::vector<int32_t> Progress;
  std::vector<int32_t> PickerOpenedWith;
  std::vector<std::u16string> PickerTitles;
  int32_t PickerAnswer = -1;
  std::vector<std::u16string> Messages;
  std::vector<std::u16string> Announced;
  int Closes = 0;
};

WindowView RecordingView(Recorded& r) {
  WindowView v;
  v.SetBox = [&r](int id, bool checked) { r.Boxes[id] = checked; };
  v.SetText = [&r](int id, const std::u16string& text) { r.Texts[id] = text; };
  v.Text = [&r](int id) { return r.Texts[id]; };
  v.ShowColor = [&r](int id, int32_t color) { r.Colors[id] = color; };
  v.NameControl = [&r](int id, const std::u16string& name) { r.Names[id] = name; };
  v.MarkField = [&r](int id, bool marked, const std::u16string& tip) {
    r.Marks[id] = tip;
    r.Marked[id] = marked;
  };
  v.Describe = [&r](int id, const std::u16string& text) { r.Descriptions[id] = text; };
  v.SetEnabled = [&r](int id, bool enabled) { r.Enabled[id] = enabled; };
  v.ShowProgress = [&r](int32_t position) { r.Progress.push_back(position); };
  v.PickColor = [&r](int32_t current, const std::u16string& title) {
    r.PickerOpenedWith.push_back(current);
    r.PickerTitles.push_back(title);
    return r.PickerAnswer;
  };
  v.ShowMessage = [&r](const std::u16string& message) { r.Messages.push_back(message); };
  v.Close = [&r] { ++r.Closes; };
  v.Announce = [&r](const std::u16string& text) { r.Announced.push_back(text); };
  return v;
}

// A log of three data channels and rows data rows, opened as the program opens it.
struct Opened {
  TempDir Dir;
  ProgramState State;
  Recorded Seen;
  WindowPresenter Presenter{State, {}};
  explicit Opened(int rows = 3) {
    std::string log = "\"Time\",\"Lambda\",\"Engine speed\",\"Boost\"\r\n";
    for (int r = 0; r <= rows; ++r) log += "12:00:00.000,0.98,850,1.2\r\n";
    WriteBytes(Dir.File("log.csv"), log);
    EXPECT_TRUE(OpenLog(State, Utf8ToUtf16(Dir.File("log.csv"))));
    Presenter.View = RecordingView(Seen);
    ShowTable(Presenter);
  }
};

TEST(WindowPresenter, ShowsEveryRowAsTheTableHasIt) {
  Opened w;
  for (int k = 1; k <= 3; ++k) {
    const Channel& c = w.State.Table[k];
    EXPECT_EQ(w.Seen.Boxes[kEnabledBoxBase + k], c.Enabled != 0) << k;
    EXPECT_EQ(w.Seen.Colors[kColorSwatchBase + k], c.Color) << k;
    EXPECT_EQ(w.Seen.Texts[kNameFieldBase + k], c.Name) << k;
    EXPECT_EQ(w.Seen.Texts[kUnitFieldBase + k], c.Unit) << k;
    EXPECT_EQ(w.Seen.Texts[kMinFieldBase + k], c.Min) << k;
    EXPECT_EQ(w.Seen.Texts[kMaxFieldBase + k], c.Max) << k;
    EXPECT_EQ(w.Seen.Names[kMaxFieldBase + k], u"Row " + Utf8ToUtf16(std::to_string(k)) + u", " + c.Name + u": maximum")
        << k;
  }
  EXPECT_EQ(w.Seen.Texts[kNameFieldBase + 2], u"Engine speed");
  EXPECT_EQ(w.Seen.Boxes.size(), 3u);
}

// What a screen reader says follows the row as it now reads: a typed name,
// a new colour; and F4 on any of the row's controls opens its picker.
TEST(WindowPresenter, NamesFollowTheRowAsItNowReads) {
  Opened w;
  EXPECT_EQ(w.Seen.Names[kEnabledBoxBase + 1], u"Row 1, Lambda: enabled");
  w.Seen.Texts[kNameFieldBase + 1] = u"AFR front";
  TextEdited(w.Presenter, kNameFieldBase + 1);
  EXPECT_EQ(w.Seen.Names[kEnabledBoxBase + 1], u"Row 1, AFR front: enabled");
  EXPECT_EQ(w.Seen.Names[kMaxFieldBase + 1], u"Row 1, AFR front: maximum");
  EXPECT_EQ(w.State.Table[1].Name, u"Lambda");  // the table waits for "Convert"

  w.Seen.PickerAnswer = 0x0000FF;
  ColourKey(w.Presenter, kUnitFieldBase + 1);
  ASSERT_EQ(w.Seen.PickerOpenedWith.size(), 1u);
  EXPECT_EQ(w.Seen.PickerTitles[0], u"Colour of row 1, AFR front");  // whose colour a screen reader hears it is
  EXPECT_EQ(w.Seen.Names[kColorSwatchBase + 1], u"Row 1, AFR front: colour, red (255, 0, 0)");
  // The row's colour is heard on the Tab path too, though its swatch is not there.
  for (const int base : {kEnabledBoxBase, kNameFieldBase, kUnitFieldBase, kMinFieldBase, kMaxFieldBase}) {
    EXPECT_EQ(w.Seen.Descriptions[base + 1], u"colour red (255, 0, 0); F4 or Ctrl+Space changes it") << base;
  }
  ColourKey(w.Presenter, kConvertButtonId);  // no row: no picker
  EXPECT_EQ(w.Seen.PickerOpenedWith.size(), 1u);
}

// Marked while it holds no number, with what its column does to a reader,
// and said so first in what a screen reader reads of it, typed or saved so:
// a saved range is the usual way.
TEST(WindowPresenter, ARangeThatIsNoNumberIsMarkedWhileItHoldsOne) {
  Opened w;
  const std::u16string key = RowDescription(w.State.Table[1].Color);
  EXPECT_EQ(w.Seen.Marks[kMinFieldBase + 1], u"");
  w.Seen.Texts[kMinFieldBase + 1] = u"0,6";
  TextEdited(w.Presenter, kMinFieldBase + 1);
  const std::u16string why = w.Seen.Marks[kMinFieldBase + 1];
  EXPECT_NE(why, u"");
  EXPECT_EQ(w.Seen.Descriptions[kMinFieldBase + 1], why + u" " + key);
  w.Seen.Texts[kMinFieldBase + 1] = u"0.6";
  TextEdited(w.Presenter, kMinFieldBase + 1);
  EXPECT_EQ(w.Seen.Marks[kMinFieldBase + 1], u"");
  EXPECT_EQ(w.Seen.Descriptions[kMinFieldBase + 1], key);

  w.State.Table[2].Max = u"9O";
  ShowTable(w.Presenter);
  EXPECT_EQ(w.Seen.Marks[kMaxFieldBase + 2], RangeProblem(u"9O", false));  // a later column
  ControlClicked(w.Presenter, kEnabledBoxBase + 1, false);
  EXPECT_EQ(w.Seen.Marks[kMaxFieldBase + 2], RangeProblem(u"9O", true));  // now the files' first column
  ControlClicked(w.Presenter, kEnabledBoxBase + 1, true);
  const std::u16string key2 = RowDescription(w.State.Table[2].Color);
  EXPECT_EQ(w.Seen.Descriptions[kMaxFieldBase + 2], w.Seen.Marks[kMaxFieldBase + 2] + u" " + key2);
  for (const int base : {kEnabledBoxBase, kNameFieldBase, kUnitFieldBase, kMinFieldBase}) {
    EXPECT_EQ(w.Seen.Descriptions[base + 2], key2) << base;
  }
}

// A screen reader is told what changed away from the control it is on: a
// range when it stops or starts being a number (not at every character
// typed), and every row after "Reset"; a range saved as no number is in its
// description from the start, not announced.
TEST(WindowPresenter, AScreenReaderIsToldWhatChangedBesideItsFocus) {
  Opened w;
  w.State.Table[3].Min = u"0,1";
  ShowTable(w.Presenter);
  EXPECT_TRUE(w.Seen.Announced.empty());
  const std::u16string why = RangeProblem(u"0,6", true);
  for (const std::u16string typed : {u"0", u"0,", u"0,6", u"0.6", u"0.", u""}) {
    w.Seen.Texts[kMinFieldBase + 1] = typed;
    TextEdited(w.Presenter, kMinFieldBase + 1);
  }
  EXPECT_EQ(w.Seen.Announced, (std::vector<std::u16string>{u"Row 1, Lambda: minimum: " + why,
                                                           u"Row 1, Lambda: minimum: the warning is gone"}));
  w.Seen.Announced.clear();
  w.Seen.Texts[kNameFieldBase + 2] = u"";  // told as the window names the row
  w.Seen.Texts[kMaxFieldBase + 2] = u"9O";
  TextEdited(w.Presenter, kMaxFieldBase + 2);
  w.Seen.Texts[kMinFieldBase + 3] = u"0,2";  // was no number already
  TextEdited(w.Presenter, kMinFieldBase + 3);
  EXPECT_EQ(w.Seen.Announced, std::vector<std::u16string>{u"Row 2, unnamed: maximum: " + RangeProblem(u"9O", false)});
  w.Seen.Announced.clear();
  ControlClicked(w.Presenter, kResetButtonId);
  EXPECT_EQ(w.Seen.Announced, std::vector<std::u16string>{u"Every row is back to its defaults"});
  w.Seen.Texts[kMaxFieldBase + 2] = u"9O";  // Reset took the marks away: a new one is told
  TextEdited(w.Presenter, kMaxFieldBase + 2);
  EXPECT_EQ(w.Seen.Announced.size(), 2u);
}

// From "Convert" on, the table is the one the later logs take: every control
// that would change it is disabled, and clicks that reach the presenter anyway change nothing.
TEST(WindowPresenter, NothingChangesTheTableWhileItExports) {
  Opened w;
  w.Presenter.View.ShowProgress = [&](int32_t) {
    for (const int id : {kEnabledBoxBase + 1, kColorSwatchBase + 2, kResetButtonId, kNameFieldBase + 3}) {
      EXPECT_FALSE(w.Seen.Enabled.at(id)) << id;
    }
    ControlClicked(w.Presenter, kEnabledBoxBase + 1, false);
    ControlClicked(w.Presenter, kResetButtonId);
    w.Seen.PickerAnswer = 0;
    ColourKey(w.Presenter, kNameFieldBase + 2);
  };
  const ChannelTable before = w.State.Table;
  ControlClicked(w.Presenter, kConvertButtonId);
  EXPECT_EQ(w.State.Table[1].Enabled, before[1].Enabled);
  EXPECT_EQ(w.State.Table[2].Color, before[2].Color);
  EXPECT_TRUE(w.Seen.PickerOpenedWith.empty());
  EXPECT_EQ(w.Seen.Closes, 1);
}

// The window's loop as the export sees it: jobs posted from the export's
// thread, run on the test's. The first post can be held until the test let
// it go, so that the test acts while the export is at a known place.
struct Loop {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<std::function<void()>> Jobs;
  bool HoldFirst = false;
  bool Released = false;
  int Posts = 0;

  void Post(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(Mutex);
    Jobs.push_back(std::move(job));
    ++Posts;
    Changed.notify_all();
    if (HoldFirst && Posts == 1) Changed.wait(lock, [this] { return Released; });
  }
  void Release() {
    const std::lock_guard<std::mutex> lock(Mutex);
    Released = true;
    Changed.notify_all();
  }
  // Waits, with a deadline, for a job to be posted, and runs every job posted
  // so far; false when none came.
  bool RunPosted() {
    std::deque<std::function<void()>> ready;
    {
      std::unique_lock<std::mutex> lock(Mutex);
      if (!Changed.wait_for(lock, std::chrono::seconds(30), [this] { return !Jobs.empty(); })) return false;
      ready.swap(Jobs);
    }
    for (const auto& job : ready) job();
    return true;
  }
};

// "Convert" starts the export and returns: the loop goes on, and the
// export's progress and its end come back through it as jobs.
TEST(WindowPresenter, TheExportRunsBesideTheLoop) {
  Opened w;
  Loop loop;
  w.Presenter.View.Post = [&loop](std::function<void()> job) { loop.Post(std::move(job)); };
  ControlClicked(w.Presenter, kConvertButtonId);
  EXPECT_TRUE(w.Presenter.Exporting);  // its end can only come through the loop
  EXPECT_EQ(w.Seen.Closes, 0);
  while (w.Seen.Closes == 0) ASSERT_TRUE(loop.RunPosted()) << "the export never ended";
  EXPECT_FALSE(w.Presenter.Exporting);
  EXPECT_EQ(w.Seen.Progress.back(), ProgressMaximum(w.State));
  EXPECT_TRUE(FileExists(w.Dir.File("log.dif")));
  EXPECT_TRUE(w.Seen.Messages.empty());
  WindowClosed(w.Presenter);
  EXPECT_TRUE(w.Presenter.Closed);
}

// Closed (or Escape) during an export, the export stops as an interruption
// stops it: the file being written goes with its temporary, every older file
// keeps its bytes, nothing is said, and the loop ends once it has stopped.
TEST(WindowPresenter, ClosedDuringTheExportItStopsAndLeavesNothing) {
  Opened w(3 * 65536);
  for (const char* older : {"log_01.dif", "log_02.dif", "log_03.dif"}) WriteBytes(w.Dir.File(older), older);
  Loop loop;
  loop.HoldFirst = true;  // the export waits at its first progress, in the middle of its first file
  w.Presenter.View.Post = [&loop](std::function<void()> job) { loop.Post(std::move(job)); };
  ControlClicked(w.Presenter, kConvertButtonId);
  ASSERT_TRUE(loop.RunPosted()) << "no progress came";
  EscapeKey(w.Presenter);
  EXPECT_EQ(w.Seen.Closes, 1);
  WindowClosed(w.Presenter);         // the close event that Escape asked for
  EXPECT_FALSE(w.Presenter.Closed);  // not while the export runs
  loop.Release();
  while (!w.Presenter.Closed) ASSERT_TRUE(loop.RunPosted()) << "the export never ended";
  EXPECT_FALSE(w.Presenter.Exporting);
  for (const char* older : {"log_01.dif", "log_02.dif", "log_03.dif"}) EXPECT_EQ(ReadBytes(w.Dir.File(older)), older);
  EXPECT_EQ(FolderEntries(w.Dir.Path()),
            (std::vector<std::string>{"log.csv", "log_01.dif", "log_02.dif", "log_03.dif"}));
  EXPECT_TRUE(w.Seen.Messages.empty());
  EXPECT_EQ(w.Seen.Closes, 1);
}

TEST(WindowPresenter, ClicksChangeTheTableAtOnce) {
  Opened w;
  ControlClicked(w.Presenter, kEnabledBoxBase + 2, false);
  EXPECT_EQ(w.State.Table[2].Enabled, 0);
  // A cancelled picker changes and draws nothing; a chosen colour, black too, is taken.
  const int32_t before = w.State.Table[1].Color;
  w.Seen.Colors.clear();
  ControlClicked(w.Presenter, kColorSwatchBase + 1);
  EXPECT_EQ(w.Seen.PickerOpenedWith, std::vector<int32_t>{before});
  EXPECT_EQ(w.State.Table[1].Color, before);
  EXPECT_TRUE(w.Seen.Colors.empty());
  w.Seen.PickerAnswer = 0;
  ControlClicked(w.Presenter, kColorSwatchBase + 1);
  EXPECT_EQ(w.State.Table[1].Color, 0);
  EXPECT_EQ(w.Seen.Colors[kColorSwatchBase + 1], 0);
  // Reset: the defaults and the header's names, drawn again over what was typed.
  w.Seen.Texts[kNameFieldBase + 2] = u"typed";
  ControlClicked(w.Presenter, kResetButtonId);
  EXPECT_EQ(w.State.Table[2].Enabled, 1);
  EXPECT_EQ(w.Seen.Boxes[kEnabledBoxBase + 2], true);
  EXPECT_EQ(w.Seen.Texts[kNameFieldBase + 2], u"Engine speed");
  EXPECT_NE(w.State.Table[1].Color, 0);
}

TEST(WindowPresenter, ConvertTakesTheTypedTextsOnceAndCloses) {
  Opened w(250);
  w.Seen.Texts[kNameFieldBase + 1] = u"Air fuel";
  w.Seen.Texts[kUnitFieldBase + 3] = u"bar";
  ControlClicked(w.Presenter, kConvertButtonId);
  ControlClicked(w.Presenter, kConvertButtonId);  // queued during the export: nothing more
  EXPECT_EQ(w.State.Table[1].Name, u"Air fuel");
  EXPECT_EQ(w.State.Table[3].Unit, u"bar");
  EXPECT_EQ(w.Seen.Closes, 1);
  EXPECT_TRUE(w.Seen.Messages.empty());
  ASSERT_FALSE(w.Seen.Progress.empty());
  EXPECT_EQ(w.Seen.Progress.back(), 250);  // the end is always shown
  EXPECT_NE(ReadBytes(w.Dir.File("log.dif")).find("\"Air_fuel ("), std::string::npos);
}

TEST(WindowPresenter, AFailedExportIsReportedOnceAndClosedClicksChangeNothing) {
  Opened w;
  WriteBytes(w.Dir.File("log.dif"), "");
#ifdef _WIN32
  SetFileAttributesA(w.Dir.File("log.dif").c_str(), FILE_ATTRIBUTE_READONLY);
#else
  ASSERT_EQ(remove(w.Dir.File("log.dif").c_str()), 0);
  ASSERT_EQ(mkdir(w.Dir.File("log.dif").c_str(), 0700), 0);  // nothing can take its place
#endif
  ControlClicked(w.Presenter, kConvertButtonId);
  ASSERT_EQ(w.Seen.Messages.size(), 1u);
  EXPECT_TRUE(w.Seen.Messages[0].starts_with(u"The DIF file could not be written:\n" +
                                             Utf8ToUtf16(w.Dir.File("log.dif")) + u"\n\n"));
  EXPECT_EQ(w.Seen.Announced, w.Seen.Messages);  // a screen reader hears it where it hears no message box
  EXPECT_EQ(w.Seen.Closes, 1);
  WindowClosed(w.Presenter);
  ControlClicked(w.Presenter, kEnabledBoxBase + 1, false);
  ControlClicked(w.Presenter, kColorSwatchBase + 1);
  EXPECT_EQ(w.State.Table[1].Enabled, 1);
  EXPECT_TRUE(w.Seen.PickerOpenedWith.empty());
#ifdef _WIN32
  SetFileAttributesA(w.Dir.File("log.dif").c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

// Once the preview's data is read, each Min and Max field says the log's
// range after any warning; the preview follows every edit, tick, colour and
// Reset as the rows now read; F5 opens it.
TEST(WindowPresenter, ThePreviewFollowsTheRowsAsTheyNowRead) {
  Opened w;
  int changed = 0;
  int opened = 0;
  w.Presenter.View.PreviewChanged = [&changed] { ++changed; };
  w.Presenter.View.OpenPreview = [&opened] { ++opened; };
  EXPECT_EQ(w.Seen.Marks[kMaxFieldBase + 2], u"");
  StartPreviewData(w.Presenter);  // without a loop: read here and now
  ASSERT_NE(w.Presenter.Preview, nullptr);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(w.Seen.Marks[kMaxFieldBase + 2], u"in this log: 850 to 850");
  EXPECT_FALSE(w.Seen.Marked[kMaxFieldBase + 2]);
  EXPECT_EQ(w.Seen.Descriptions[kMaxFieldBase + 2],
            u"in this log: 850 to 850; " + RowDescription(w.State.Table[2].Color));

  w.Seen.Texts[kMinFieldBase + 1] = u"0,6";
  TextEdited(w.Presenter, kMinFieldBase + 1);
  EXPECT_EQ(w.Seen.Marks[kMinFieldBase + 1], RangeProblem(u"0,6", true) + u"\nin this log: 0.98 to 0.98");
  EXPECT_TRUE(w.Seen.Marked[kMinFieldBase + 1]);
  w.Seen.Texts[kNameFieldBase + 3] = u"Boost 2";
  TextEdited(w.Presenter, kNameFieldBase + 3);
  ControlClicked(w.Presenter, kEnabledBoxBase + 2, false);
  w.Seen.PickerAnswer = 0x0000FF;
  ControlClicked(w.Presenter, kColorSwatchBase + 3);
  EXPECT_EQ(changed, 5);
  const std::vector<PreviewChannel> rows = PreviewChannels(w.Presenter);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Min, u"0,6");  // as typed: the table waits for "Convert"
  EXPECT_FALSE(rows[1].Enabled);
  EXPECT_EQ(rows[2].Name, u"Boost 2");
  EXPECT_EQ(rows[2].Color, 0x0000FF);
  EXPECT_EQ(ChannelLabel(*w.Presenter.Preview, rows[0]), u"Lambda, drawn to the log's own range: Min is no number");

  Forward(w.Presenter, {WindowEvent::Kind::Preview});
  EXPECT_EQ(opened, 1);
  ControlClicked(w.Presenter, kResetButtonId);
  EXPECT_EQ(changed, 6);
}

// Beside the loop, the data comes back through it; "Convert" first ends the
// reading, whose rows the export may replace with a later log's.
TEST(WindowPresenter, ThePreviewsDataIsReadBesideTheLoop) {
  Opened w(3 * 65536);
  Loop loop;
  w.Presenter.View.Post = [&loop](std::function<void()> job) { loop.Post(std::move(job)); };
  StartPreviewData(w.Presenter);
  EXPECT_EQ(w.Presenter.Preview, nullptr);  // the window goes on meanwhile
  ASSERT_TRUE(loop.RunPosted()) << "the data never came";
  ASSERT_NE(w.Presenter.Preview, nullptr);
  EXPECT_EQ(w.Presenter.Preview->Rows, static_cast<int64_t>(w.State.Log.LogRows.size()));

  // Read again, and "Convert" at once: the read gives up or is left unshown.
  const std::shared_ptr<const PreviewData> first = w.Presenter.Preview;
  StartPreviewData(w.Presenter);
  ControlClicked(w.Presenter, kConvertButtonId);
  while (w.Seen.Closes == 0) ASSERT_TRUE(loop.RunPosted()) << "the export never ended";
  EXPECT_TRUE(w.Presenter.PreviewJob.Done());
  EXPECT_EQ(w.Presenter.Preview, first);
  EXPECT_TRUE(FileExists(w.Dir.File("log_01.dif")));
}

// Page Down and Page Up step through the run's logs, each later one read
// from its file; the title says which; only the last asked for is shown.
TEST(WindowPresenter, ThePreviewStepsThroughTheRunsLogs) {
  Opened w;
  int changed = 0;
  w.Presenter.View.PreviewChanged = [&changed] { ++changed; };
  WriteBytes(w.Dir.File("two.csv"), "\"Time\",\"A\"\r\n12:00:00.000,7\r\n12:00:01.000,9\r\n12:00:02.000,8\r\n");
  w.State.MoreLogs = {Utf8ToUtf16(w.Dir.File("two.csv")), Utf8ToUtf16(w.Dir.File("gone.csv"))};
  StartPreviewData(w.Presenter);
  EXPECT_EQ(PreviewWindowTitle(w.Presenter), u"Preview: log.csv (1 of 3)");
  StepPreview(w.Presenter, -1);  // no log before the first
  EXPECT_EQ(w.Presenter.PreviewLog, 0);

  Forward(w.Presenter, {WindowEvent::Kind::PreviewStep, 1});
  EXPECT_EQ(PreviewWindowTitle(w.Presenter), u"Preview: two.csv (2 of 3)");
  ASSERT_NE(w.Presenter.Preview, nullptr);
  EXPECT_EQ(w.Presenter.Preview->Rows, 2);  // its last line is never used
  EXPECT_EQ(DataRangeText(w.Presenter.Preview->Channel(1)), u"in this log: 7 to 9");
  EXPECT_EQ(w.Seen.Marks[kMaxFieldBase + 1], u"in this log: 7 to 9");
  EXPECT_EQ(w.State.Table[1].Name, u"Lambda");  // the window's table is not the later log's

  StepPreview(w.Presenter, 1);  // a log that cannot be read: drawn empty
  EXPECT_EQ(PreviewWindowTitle(w.Presenter), u"Preview: gone.csv (3 of 3)");
  EXPECT_EQ(w.Presenter.Preview->Rows, 0);
  StepPreview(w.Presenter, 1);
  EXPECT_EQ(w.Presenter.PreviewLog, 2);

  // Beside the loop, a step while a read is in hand never waits for it (the
  // read is held here in its post); only the log asked for last is shown.
  Loop loop;
  loop.HoldFirst = true;
  w.Presenter.View.Post = [&loop](std::function<void()> job) { loop.Post(std::move(job)); };
  auto steps = std::async(std::launch::async, [&w] {
    StepPreview(w.Presenter, -1);
    StepPreview(w.Presenter, -1);
  });
  const bool returned = steps.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  loop.Release();
  ASSERT_TRUE(returned) << "a step waited for the read in hand";
  steps.get();
  const int shownBefore = changed;
  while (w.Presenter.PreviewLog != 0) ASSERT_TRUE(loop.RunPosted()) << "the first log's data never came";
  EXPECT_EQ(changed, shownBefore + 1);  // the second log's data was never shown
  EXPECT_EQ(w.Presenter.Preview->Rows, static_cast<int64_t>(w.State.Log.LogRows.size()));
  ControlClicked(w.Presenter, kConvertButtonId);
  StepPreview(w.Presenter, 1);  // the export reads the later logs now
  EXPECT_EQ(w.Presenter.PreviewAsked, 0);
  while (w.Seen.Closes == 0) ASSERT_TRUE(loop.RunPosted()) << "the export never ended";
}

TEST(WindowPresenter, TheProgressBarIsDrawnSparingly) {
  Opened w;
  const auto start = std::chrono::steady_clock::now();
  for (int32_t n = 100; n <= 1000000; n += 100) ReportProgress(w.Presenter, n, 1000000);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LE(static_cast<long long>(w.Seen.Progress.size()), ms.count() / 50 + 2);
  EXPECT_EQ(w.Seen.Progress.back(), 1000000);  // the end is always shown
}

}  // namespace
