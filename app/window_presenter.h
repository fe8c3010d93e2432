// What the settings window does, whatever draws it: it fills the rows from
// the table, takes clicks, converts once and closes. A window implements the
// view (each call draws or reads one control, named by its number in
// WindowControls) and forwards its events here.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/preview_drawing.h"
#include "app/program_state.h"
#include "app/window_layout.h"
#include "system/job_behind.h"

struct WindowView {
  std::function<void(int id, bool checked)> SetBox;                 // draws; reports no click
  std::function<void(int id, const std::u16string& text)> SetText;  // its beginning in view
  std::function<std::u16string(int id)> Text;
  std::function<void(int id, int32_t color)> ShowColor;                 // 0x00BBGGRR
  std::function<void(int id, const std::u16string& name)> NameControl;  // for screen readers; may be empty
  std::function<void(int id, const std::u16string& text)> Describe;     // for screen readers; may be empty
  // Marks a Min or Max field that holds no number, or takes the mark away,
  // and sets its tooltip (why it is marked, the log's range; "" for none).
  // May be empty.
  std::function<void(int id, bool marked, const std::u16string& tip)> MarkField;
  std::function<void(int id, bool enabled)> SetEnabled;  // may be empty
  // Tells a screen reader what changed away from the control it is on (a
  // Reset, a range that became a number or stopped being one, a failed
  // export). May be empty.
  std::function<void(const std::u16string& text)> Announce;
  std::function<void(int32_t position)> ShowProgress;
  // The picker, titled for its row: the chosen colour, or -1 when cancelled.
  std::function<int32_t(int32_t current, const std::u16string& title)> PickColor;
  std::function<void(const std::u16string& message)> ShowMessage;  // what was not converted
  std::function<void()> Close;                                     // asks for the close event that ends the loop
  // Runs job on the window's thread from its event loop, jobs in the order
  // posted; called from the export's thread. Without it the export runs on
  // the window's thread and the loop waits for it.
  std::function<void(std::function<void()> job)> Post;
  // Opens the preview window, or brings it to the front. May be empty.
  std::function<void()> OpenPreview;
  // A row changed, or the preview's data came: the preview paints anew. May be empty.
  std::function<void()> PreviewChanged;
};

struct WindowPresenter {
  ProgramState& State;
  WindowView View;
  bool Converted = false;    // "Convert" runs once, whatever clicks queued up
  bool Busy = false;         // from "Convert" on: nothing changes the table the later logs take
  bool Exporting = false;    // the export runs beside the loop
  bool Closed = false;       // the loop may end: closed, with no export running
  bool Showing = false;      // the table is being drawn: its texts are no typing
  std::set<int> NoNumber{};  // the Min and Max fields marked as holding no number
  std::chrono::steady_clock::time_point LastProgress{};
  std::atomic<bool> Stop{false};  // closed during the export: it stops as an interruption stops it
  JobBehind Export{};             // the export's thread; waited for before the presenter goes
  // The preview's data, read beside the window from the first log's rows;
  // null until it is read. The window never waits for it.
  std::shared_ptr<const PreviewData> Preview{};
  int PreviewLog = 0;           // which log of the run it shows: 0 the first, i the ith of MoreLogs
  int PreviewAsked = 0;         // the last one asked for; a read for another one is not shown
  bool PreviewReading = false;  // a read is in hand: a step waits for it, the window does not
  std::atomic<bool> StopPreview{false};
  JobBehind PreviewJob{};  // given up and waited for before the presenter goes

  ~WindowPresenter() { StopPreview = true; }
};

// Every row as the table has it: box, texts, colour.
void ShowTable(WindowPresenter& p);
// A click on control id: a box (checked as it now shows), a swatch, a button.
void ControlClicked(WindowPresenter& p, int id, bool checked = false);
// The user changed the text of field id: a name renames its row for screen
// readers, a Min or Max is marked while it holds no number.
void TextEdited(WindowPresenter& p, int id);
// F4 or Ctrl+Space on a row's control id: its row's colour picker.
void ColourKey(WindowPresenter& p, int id);
// Starts reading the preview's data beside the window; once read, the Min
// and Max fields say the log's range and the preview paints it.
void StartPreviewData(WindowPresenter& p);
// F5 or "Preview" in the window's menu: the preview opens.
void PreviewKey(WindowPresenter& p);
// Page Down (by +1) or Page Up (-1) in the preview: the next or the previous
// log of the run, read from its file beside the window.
void StepPreview(WindowPresenter& p, int by);
// What a screen reader reads of each band of the preview, in order: the
// channel's summary, or its name until the log's values are read.
std::vector<std::u16string> PreviewItemNames(const WindowPresenter& p);
// The preview window's title: "Preview: run 2.csv (2 of 3)".
std::u16string PreviewWindowTitle(const WindowPresenter& p);
// Every row as it now reads, for the preview: the texts as typed.
std::vector<PreviewChannel> PreviewChannels(const WindowPresenter& p);
// Escape anywhere in the window: it closes, as its close button does.
void EscapeKey(WindowPresenter& p);
// The close event came: later clicks change nothing. During an export the
// export stops, and the loop may end once it has.
void WindowClosed(WindowPresenter& p);

// What the user did to a window, as the window hands it on: each window's
// test checks that its controls forward these, and nothing more.
struct WindowEvent {
  enum class Kind { Click, Edit, ColourKey, Escape, Closed, Preview, PreviewStep };
  Kind What = Kind::Click;
  int Id = 0;            // the control of a click, an edit or a colour key; a step's +1 or -1
  bool Checked = false;  // a box's click: as the box now shows
  bool operator==(const WindowEvent&) const = default;
};
// Hands the event to ControlClicked, TextEdited, ColourKey, EscapeKey,
// WindowClosed, PreviewKey or StepPreview.
void Forward(WindowPresenter& p, const WindowEvent& e);
// The export's progress: drawn at most every 50 ms, and always at maximum.
void ReportProgress(WindowPresenter& p, int32_t position, int32_t maximum);
// How many data rows the window has: channels 1 to this.
int RowCount(const ProgramState& state);
