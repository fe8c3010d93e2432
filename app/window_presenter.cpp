#include "app/window_presenter.h"

#include <algorithm>
#include <iterator>
#include <initializer_list>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "app/several_logs.h"
#include "system/utf.h"

namespace {

// The progress bar is drawn at most every 50 ms, and at its end: drawing
// each step would cost the export more than it shows.
constexpr std::chrono::milliseconds kProgressEvery{50};

constexpr int kRowBases[] = {kEnabledBoxBase,  kNameFieldBase, kUnitFieldBase,
                             kColorSwatchBase, kMinFieldBase,  kMaxFieldBase};

// The row as a screen reader says it: the channel as its name field now reads.
void NameRow(WindowPresenter& p, int k) {
  if (!p.View.NameControl) return;
  const std::u16string channel = p.View.Text(kNameFieldBase + k);
  for (const int base : kRowBases) {
    p.View.NameControl(base + k, AccessibleName(base + k, channel, p.State.Table[k].Color));
  }
}

void Announce(WindowPresenter& p, const std::u16string& text) {
  if (p.View.Announce) p.View.Announce(text);
}

// "in this log: 0.71 to 1.32" for row k, once the preview's data is read.
std::u16string LogRange(const WindowPresenter& p, int k) {
  return p.Preview && k < p.Preview->ColumnCount ? DataRangeText(p.Preview->Channel(k)) : std::u16string();
}

// Joins the parts that are there with sep.
std::u16string Joined(std::initializer_list<std::u16string_view> parts, std::u16string_view sep) {
  std::u16string out;
  for (const std::u16string_view part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += sep;
    out += part;
  }
  return out;
}

// A Min or Max that holds no number is marked, and its warning comes first
// in what a screen reader says of it, ahead of the log's range and the
// colour key. The warning, "" when it holds a number.
std::u16string MarkRange(WindowPresenter& p, int id) {
  const int k = id % 10;
  std::u16string why = RangeProblem(p.View.Text(id), FirstExported(p.State, k));
  if (why.empty()) {
    p.NoNumber.erase(id);
  } else {
    p.NoNumber.insert(id);
  }
  const std::u16string range = LogRange(p, k);
  if (p.View.MarkField) p.View.MarkField(id, !why.empty(), Joined({why, range}, u"\n"));
  if (p.View.Describe) {
    const std::u16string row = RowDescription(p.State.Table[k].Color);
    p.View.Describe(id, Joined({why, range.empty() ? range : range + u";", row}, u" "));
  }
  return why;
}

void PreviewChanged(WindowPresenter& p) {
  if (p.View.PreviewChanged) p.View.PreviewChanged();
}

// Every control of a row that takes focus says the row's colour and its key;
// a Min or Max that holds no number says its warning first.
void DescribeRow(WindowPresenter& p, int k) {
  if (p.View.Describe) {
    for (const int base : {kEnabledBoxBase, kNameFieldBase, kUnitFieldBase}) {
      p.View.Describe(base + k, RowDescription(p.State.Table[k].Color));
    }
  }
  MarkRange(p, kMinFieldBase + k);
  MarkRange(p, kMaxFieldBase + k);
}

void ShowRow(WindowPresenter& p, int k) {
  const Channel& c = p.State.Table[k];
  p.View.SetBox(kEnabledBoxBase + k, c.Enabled != 0);
  p.View.ShowColor(kColorSwatchBase + k, c.Color);
  for (const auto& [base, text] : {std::pair{kNameFieldBase, &c.Name}, std::pair{kUnitFieldBase, &c.Unit},
                                   std::pair{kMinFieldBase, &c.Min}, std::pair{kMaxFieldBase, &c.Max}}) {
    p.View.SetText(base + k, *text);
  }
  NameRow(p, k);
  DescribeRow(p, k);
}

// From "Convert" on, nothing that changes the table can be used: the later
// logs of the run take the table as it was.
void BecomeBusy(WindowPresenter& p) {
  p.Busy = true;
  if (!p.View.SetEnabled) return;
  for (int k = 1; k <= RowCount(p.State); ++k) {
    for (const int base : kRowBases) p.View.SetEnabled(base + k, false);
  }
  p.View.SetEnabled(kConvertButtonId, false);
  p.View.SetEnabled(kResetButtonId, false);
}

// The export has ended (stopped, when the window was closed meanwhile): the
// bar at its last position, what was not converted said, the window closed.
void ExportEnded(WindowPresenter& p, int32_t last, const std::vector<LogProblem>& problems) {
  p.Exporting = false;
  p.View.ShowProgress(last);
  // A file given up because the window was closed is no failure to tell of.
  std::vector<LogProblem> told;
  for (const LogProblem& problem : problems) {
    if (problem.Reason != std::u16string(kNotWritten) + std::u16string(kExportStopped)) told.push_back(problem);
  }
  if (!told.empty()) {
    const std::u16string message = NotConvertedMessage(p.State, told);
    // Told to a screen reader too: under Wine a message box raises no event a reader hears.
    Announce(p, message);
    p.View.ShowMessage(message);
  }
  if (p.Stop.load()) {
    p.Closed = true;  // the close came during the export
  } else {
    p.View.Close();
  }
}

void Convert(WindowPresenter& p) {
  if (p.Converted) return;
  p.Converted = true;
  BecomeBusy(p);
  // The export frees the first log's rows: the preview's reading ends first,
  // waited for on the export's thread, not on the window's.
  p.StopPreview = true;
  std::vector<RowTexts> typed;
  for (int k = 1; k <= RowCount(p.State); ++k) {
    typed.push_back({p.View.Text(kNameFieldBase + k), p.View.Text(kUnitFieldBase + k), p.View.Text(kMinFieldBase + k),
                     p.View.Text(kMaxFieldBase + k)});
  }
  const int32_t maximum = ProgressMaximum(p.State);
  if (!p.View.Post) {
    int32_t last = 0;
    const std::vector<LogProblem> problems = ConvertRows(p.State, typed, [&](int32_t position) {
      last = position;
      ReportProgress(p, last, maximum);
    });
    ExportEnded(p, last, problems);
    return;
  }
  // Beside the loop: the window goes on drawing and answering (a screen
  // reader's calls included) while only the export touches the table.
  p.Exporting = true;
  p.Export.Start([&p, typed = std::move(typed), maximum] {
    p.PreviewJob.Wait();
    int32_t last = 0;
    auto posted = std::chrono::steady_clock::time_point{};
    std::vector<LogProblem> problems;
    try {
      problems = ConvertRows(
          p.State, typed,
          [&](int32_t position) {
            last = position;
            // Posted no more often than drawn: a post for every 100 rows would flood the loop.
            const auto now = std::chrono::steady_clock::now();
            if (position != maximum && now - posted < kProgressEvery) return;
            posted = now;
            p.View.Post([&p, position, maximum] { ReportProgress(p, position, maximum); });
          },
          &p.Stop);
    } catch (const std::bad_alloc&) {
      // Reading a later log ran out of memory; the files before it stay.
      problems.push_back({p.State.LogPath, u"not enough memory"});
    }
    p.View.Post([&p, last, problems] { ExportEnded(p, last, problems); });
  });
}

}  // namespace

int RowCount(const ProgramState& state) { return std::max(UsedSlots(state.Log.ColumnCount) - 1, 0); }

void ShowTable(WindowPresenter& p) {
  p.Showing = true;
  for (int k = 1; k <= RowCount(p.State); ++k) ShowRow(p, k);
  p.Showing = false;
}

void ControlClicked(WindowPresenter& p, int id, bool checked) {
  if (p.Closed || p.Busy) return;
  if (id == kConvertButtonId) {
    Convert(p);
  } else if (id == kResetButtonId) {
    ResetChannels(p.State);
    ShowTable(p);
    Announce(p, std::u16string(kResetAnnouncement));  // focus stays on Reset while every row changes
    PreviewChanged(p);
  } else if (id > kEnabledBoxBase && id <= kEnabledBoxBase + RowCount(p.State)) {
    ToggleChannel(p.State, id - kEnabledBoxBase, checked);
    // Which channel is the first column may have changed, and with it what a warning says.
    for (int k = 1; k <= RowCount(p.State); ++k) {
      MarkRange(p, kMinFieldBase + k);
      MarkRange(p, kMaxFieldBase + k);
    }
    PreviewChanged(p);
  } else if (id > kColorSwatchBase && id <= kColorSwatchBase + RowCount(p.State)) {
    const int k = id - kColorSwatchBase;
    const int32_t chosen = p.View.PickColor(p.State.Table[k].Color, PickerTitle(k, p.View.Text(kNameFieldBase + k)));
    if (ChooseColour(p.State, k, chosen)) {
      p.View.ShowColor(id, chosen);
      NameRow(p, k);
      DescribeRow(p, k);
      PreviewChanged(p);
    }
  }
}

void TextEdited(WindowPresenter& p, int id) {
  if (p.Busy || p.Showing) return;  // the export reads the table meanwhile; the table is drawn whole
  const int k = id % 10;
  if (k < 1 || k > RowCount(p.State)) return;
  if (id == kNameFieldBase + k) NameRow(p, k);
  PreviewChanged(p);
  if (id != kMinFieldBase + k && id != kMaxFieldBase + k) return;
  // Said when it changes, not at each character typed; the warning is
  // spoken whole, though the field keeps focus.
  const bool had = p.NoNumber.contains(id);
  const std::u16string why = MarkRange(p, id);
  if (why.empty() == had) Announce(p, RangeAnnouncement(id, p.View.Text(kNameFieldBase + k), why));
}

void ColourKey(WindowPresenter& p, int id) {
  const int k = id % 10;
  const int base = id - k;
  if (k < 1 || k > RowCount(p.State) ||
      std::find(std::begin(kRowBases), std::end(kRowBases), base) == std::end(kRowBases)) {
    return;
  }
  ControlClicked(p, kColorSwatchBase + k);
}

void EscapeKey(WindowPresenter& p) {
  if (!p.Closed) p.View.Close();
}

void WindowClosed(WindowPresenter& p) {
  if (p.Exporting) {
    p.Stop = true;  // the loop ends once the export has stopped
    return;
  }
  p.Closed = true;
}

namespace {

void ReadPreview(WindowPresenter& p, int log);

void PreviewDataRead(WindowPresenter& p, int log, std::shared_ptr<const PreviewData> data) {
  p.PreviewReading = false;
  if (p.Busy) return;           // the export reads the later logs now
  if (log != p.PreviewAsked) {  // another log was asked for meanwhile: it is read now
    ReadPreview(p, p.PreviewAsked);
    return;
  }
  p.PreviewLog = log;
  p.Preview = std::move(data);
  for (int k = 1; k <= RowCount(p.State); ++k) {
    MarkRange(p, kMinFieldBase + k);
    MarkRange(p, kMaxFieldBase + k);
  }
  PreviewChanged(p);
}

// The data of log: the first from its rows in memory, a later one from its
// file, its header naming the channels of a copy of the table.
std::shared_ptr<const PreviewData> ReadPreviewData(WindowPresenter& p, int log, ChannelTable names) {
  if (log == 0) {
    return std::make_shared<const PreviewData>(
        BuildPreviewData(p.State.Log.LogRows, p.State.Log.ColumnCount, p.StopPreview));
  }
  LogData other;
  if (!ReadLog(p.State.MoreLogs[static_cast<size_t>(log - 1)], other, names)) {
    return std::make_shared<const PreviewData>();  // no rows: drawn empty
  }
  return std::make_shared<const PreviewData>(BuildPreviewData(other.LogRows, other.ColumnCount, p.StopPreview));
}

void ReadPreview(WindowPresenter& p, int log) {
  p.PreviewAsked = log;
  if (!p.View.Post) {
    PreviewDataRead(p, log, ReadPreviewData(p, log, p.State.Table));
    return;
  }
  // The table is copied here: the window's clicks change it meanwhile.
  p.PreviewReading = true;
  p.PreviewJob.Start([&p, log, names = p.State.Table] {
    std::shared_ptr<const PreviewData> data = ReadPreviewData(p, log, names);
    // Given up, the window may be gone: nothing is posted to it.
    if (!p.StopPreview.load()) p.View.Post([&p, log, data] { PreviewDataRead(p, log, data); });
  });
}

}  // namespace

void StartPreviewData(WindowPresenter& p) { ReadPreview(p, 0); }

void StepPreview(WindowPresenter& p, int by) {
  const int log = std::clamp(p.PreviewAsked + by, 0, static_cast<int>(p.State.MoreLogs.size()));
  // From "Convert" on, the export reads the later logs into the state.
  if (log == p.PreviewAsked || p.Busy) return;
  if (p.PreviewReading) {
    p.PreviewAsked = log;  // read once the read in hand has come back: the window never waits for it
    return;
  }
  ReadPreview(p, log);
}

std::vector<std::u16string> PreviewItemNames(const WindowPresenter& p) {
  std::vector<std::u16string> names;
  const std::vector<PreviewChannel> rows = PreviewChannels(p);
  if (!p.Preview) {
    for (const PreviewChannel& c : rows) {
      if (c.Enabled) names.push_back(c.Name);
    }
    return names;
  }
  for (const PreviewChannel& c : DrawnChannels(*p.Preview, rows)) names.push_back(ChannelSummary(*p.Preview, c));
  return names;
}

std::u16string PreviewWindowTitle(const WindowPresenter& p) {
  const std::u16string& path =
      p.PreviewLog == 0 ? p.State.LogPath : p.State.MoreLogs[static_cast<size_t>(p.PreviewLog - 1)];
  std::u16string title = PreviewTitle(path);
  if (!p.State.MoreLogs.empty()) {
    title += u" (" + Utf8ToUtf16(std::to_string(p.PreviewLog + 1)) + u" of " +
             Utf8ToUtf16(std::to_string(p.State.MoreLogs.size() + 1)) + u")";
  }
  return title;
}

void PreviewKey(WindowPresenter& p) {
  if (p.View.OpenPreview) p.View.OpenPreview();
}

std::vector<PreviewChannel> PreviewChannels(const WindowPresenter& p) {
  std::vector<PreviewChannel> rows;
  for (int k = 1; k <= RowCount(p.State); ++k) {
    const Channel& c = p.State.Table[k];
    rows.push_back({k, c.Enabled != 0, p.View.Text(kNameFieldBase + k), p.View.Text(kMinFieldBase + k),
                    p.View.Text(kMaxFieldBase + k), c.Color});
  }
  return rows;
}

void Forward(WindowPresenter& p, const WindowEvent& e) {
  switch (e.What) {
    case WindowEvent::Kind::Click:
      ControlClicked(p, e.Id, e.Checked);
      break;
    case WindowEvent::Kind::Edit:
      TextEdited(p, e.Id);
      break;
    case WindowEvent::Kind::ColourKey:
      ColourKey(p, e.Id);
      break;
    case WindowEvent::Kind::Escape:
      EscapeKey(p);
      break;
    case WindowEvent::Kind::Closed:
      WindowClosed(p);
      break;
    case WindowEvent::Kind::Preview:
      PreviewKey(p);
      break;
    case WindowEvent::Kind::PreviewStep:
      StepPreview(p, e.Id);
      break;
  }
}

void ReportProgress(WindowPresenter& p, int32_t position, int32_t maximum) {
  const auto now = std::chrono::steady_clock::now();
  if (position != maximum && now - p.LastProgress < kProgressEvery) return;
  p.LastProgress = now;
  p.View.ShowProgress(position);
}
