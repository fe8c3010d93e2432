// The settings window as any toolkit draws it: its controls in creation
// order, with their numbers, places and texts, and what each event does to
// the program's values. The Qt and the Win32 window both render this.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_state.h"

inline constexpr std::u16string_view kWindowTitle = u"Quarn Settings V0.71";
// The file-open dialog before the window: its title and its one filter.
inline constexpr std::u16string_view kLogDialogTitle = u"Choose a Quarn CSV file";
inline constexpr std::u16string_view kLogFilterName = u"CSV";
inline constexpr std::u16string_view kLogFilterPattern = u"*.csv";

inline constexpr int kWindowWidth = 480;
inline constexpr int kWindowHeight = 370;
inline constexpr int kStatusBarHeight = 20;
inline constexpr int kStatusNameWidth = 200;     // status bar field 0: the log's name
inline constexpr int kProgressFieldWidth = 275;  // status bar field 1: the progress bar

// A control's number: a row base plus the channel index, 140 and 150 for the
// buttons, 1 to 6 for the headings.
inline constexpr int kEnabledBoxBase = 100;
inline constexpr int kNameFieldBase = 110;
inline constexpr int kUnitFieldBase = 120;
inline constexpr int kColorSwatchBase = 130;
inline constexpr int kMinFieldBase = 140;
inline constexpr int kMaxFieldBase = 150;
inline constexpr int kConvertButtonId = 140;
inline constexpr int kResetButtonId = 150;

enum class ControlKind { Heading, CheckBox, TextField, Swatch, Button };

struct WindowControl {
  ControlKind Kind;
  int Id;
  int X;
  int Y;
  int Width;
  int Height;
  std::u16string Text;  // a heading's or a button's caption
  int Channel;          // the table slot a row's control shows; 0 for the others
  bool operator==(const WindowControl&) const = default;
};

// Headings, then each data channel's row (box, name, unit, swatch, min, max),
// then "Convert" and "Reset": the order of creation and of Tab.
std::vector<WindowControl> WindowControls(int32_t columnCount);

// A control of WindowControls as a toolkit made it (Handle: its widget or window).
template <typename Handle>
struct PlacedControl {
  WindowControl Control;
  Handle Made{};
};

// The control with that number among a window's placed controls; an empty
// handle when none has it.
template <typename Handle>
Handle ControlWithId(const std::vector<PlacedControl<Handle>>& placed, int id) {
  for (const PlacedControl<Handle>& c : placed) {
    if (c.Control.Id == id) return c.Made;
  }
  return Handle{};
}

// What a screen reader is told a control is, whatever draws it.
// Announcement: what the window tells a screen reader of itself, drawn nowhere.
enum class AccessibleRole { Label, CheckBox, Text, PushButton, ProgressBar, StatusBar, Announcement, List, ListItem };
AccessibleRole RoleOf(ControlKind kind);
// A progress bar's value as a screen reader says it: "45%".
std::u16string ProgressValue(int64_t position, int64_t maximum);

// What a screen reader says for a row's control: the row, the channel as its
// name field now reads, and what the control is ("Row 3, Lambda: enabled",
// "Row 3, Lambda: colour, red (255, 0, 0)"); color is read for a swatch.
std::u16string AccessibleName(int id, std::u16string_view channelName, int32_t color = 0);
// What a screen reader adds for a row's control that takes focus: the row's
// colour, which is heard on the Tab path though its swatch is not there, and
// the key that changes it: "colour red (255, 0, 0); F4 or Ctrl+Space changes it".
std::u16string RowDescription(int32_t color);
// The colour picker's title for a row: "Colour of row 1, Lambda".
std::u16string PickerTitle(int id, std::u16string_view channelName);
// What a screen reader is told when a Min or Max field comes to hold no
// number, or stops: "Row 1, Lambda: minimum: Not a number. …",
// "Row 1, Lambda: minimum: the warning is gone".
std::u16string RangeAnnouncement(int id, std::u16string_view channelName, std::u16string_view why);
// What a screen reader is told after "Reset".
inline constexpr std::u16string_view kResetAnnouncement = u"Every row is back to its defaults";
// The names of the controls outside the rows.
inline constexpr std::u16string_view kProgressName = u"Export progress";
inline constexpr std::u16string_view kStatusName = u"Log file";
// A colour of the table, 0x00BBGGRR, as its three parts, and back.
struct Rgb {
  int Red = 0;
  int Green = 0;
  int Blue = 0;
};
Rgb RgbOf(int32_t color);
int32_t ColorOf(const Rgb& rgb);

// A channel as people are told of it: its name without the spaces around
// it, or "unnamed".
std::u16string ChannelCalled(std::u16string_view channelName);
// A colour (0x00BBGGRR) in words, the nearest of a few everyone knows, and in
// numbers: "red (255, 0, 0)".
std::u16string ColourWords(int32_t color);
// Why a Min or Max text is no number a reader of DIF files takes ("" when it
// is one, or empty): what a field holding it shows as its tooltip. What it
// does to a reader depends on its column: the first exported channel's, or a
// later one's.
std::u16string RangeProblem(std::u16string_view text, bool firstColumn);
// Whether channel is the first exported one: the first column of the files.
bool FirstExported(const ProgramState& state, int channel);

// Status bar field 0: the log's file name, after its last slash or backslash.
std::u16string_view StatusFileName(std::u16string_view logPath);
// The progress bar runs from 0 to the log's rows; a log without rows gets a
// bar of 0 to 1 that stands still (some toolkits draw 0 to 0 as busy).
int ProgressMaximum(size_t rowCount);
// The one message the window shows: an export file that could not be written.
std::u16string ExportFailureMessage(const std::u16string& file, const std::u16string& reason);

// A text pasted into a one-line field: each line break becomes a space, so
// that no text ends a line of the settings file or the export in its middle.
std::u16string OneLineText(std::u16string_view text);

// The texts typed into a row, as "Convert" copies them.
struct RowTexts {
  std::u16string Name;
  std::u16string Unit;
  std::u16string Min;
  std::u16string Max;
};

// The events. A click changes the table at once; typed texts wait for "Convert".
void ToggleChannel(ProgramState& state, int channel, bool checked);
// chosen is 0x00BBGGRR, or -1 for a cancelled picker; false when nothing changed.
bool ChooseColour(ProgramState& state, int channel, int32_t chosen);
// Copies the rows into the table (rows[k - 1] for channel k) and exports
// every log of the run, up to stop; gives what was not converted.
std::vector<LogProblem> ConvertRows(ProgramState& state, const std::vector<RowTexts>& rows,
                                    const std::function<void(int32_t position)>& showProgress,
                                    const std::atomic<bool>* stop = nullptr);
// The defaults again, with the header's names.
void ResetChannels(ProgramState& state);
