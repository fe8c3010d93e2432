/*
 * Builds the window's control list from the column count and gives the texts a screen reader
 * hears. It also holds the colour conversions, the Min/Max check and the event handlers that
 * change ProgramState. A row control's number is a base (100 to 150) plus channel k, so id / 10
 * picks the column and id % 10 the row; this holds only while k stays below 10. Convert copies the
 * typed texts into the table before ExportAllLogs, and Reset reapplies the defaults and the header
 * names.
 */
#include "app/window_layout.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>

#include "app/several_logs.h"
#include "system/utf.h"

namespace {

// A heading's number (1 to 6), caption, x and width; every heading shares y 10 and height 20.
struct Heading {
  int Id;
  const char16_t* Text;
  int X;
  int Width;
};
// In the order of a row's controls, whose bases run 100, 110, ... 150.
constexpr Heading kHeadings[] = {{3, u"In use", 10, 50}, {1, u"Fieldname", 70, 150}, {2, u"Unit", 230, 50},
                                 {4, u"Color", 290, 50}, {5, u"Min", 350, 50},       {6, u"Max", 410, 50}};

}  // namespace

std::vector<WindowControl> WindowControls(int32_t columnCount) {
  std::vector<WindowControl> controls;
  for (const Heading& h : kHeadings) controls.push_back({ControlKind::Heading, h.Id, h.X, 10, h.Width, 20, h.Text, 0});
  // One row for each slot after the first, and none when UsedSlots gives 1 or less.
  const int rows = std::max(UsedSlots(columnCount) - 1, 0);
  for (int k = 1; k <= rows; ++k) {
    const int y = 30 * k + 10;
    controls.push_back({ControlKind::CheckBox, kEnabledBoxBase + k, 25, y, 20, 20, {}, k});
    controls.push_back({ControlKind::TextField, kNameFieldBase + k, 70, y, 150, 20, {}, k});
    controls.push_back({ControlKind::TextField, kUnitFieldBase + k, 230, y, 50, 20, {}, k});
    controls.push_back({ControlKind::Swatch, kColorSwatchBase + k, 305, y, 20, 20, {}, k});
    controls.push_back({ControlKind::TextField, kMinFieldBase + k, 350, y, 50, 20, {}, k});
    controls.push_back({ControlKind::TextField, kMaxFieldBase + k, 410, y, 50, 20, {}, k});
  }
  // The buttons' top is 40 below the last row's top: with 3 rows the last row is at 100 and the
  // buttons at 140, and with no rows they sit at 50.
  const int buttonsY = 30 * rows + 50;
  // Convert and Reset reuse 140 and 150, the Min and Max bases with channel 0. No row control
  // takes them, since rows start at k = 1.
  controls.push_back({ControlKind::Button, kConvertButtonId, 70, buttonsY, 150, 30, u"Convert", 0});
  controls.push_back({ControlKind::Button, kResetButtonId, 230, buttonsY, 50, 30, u"Reset", 0});
  return controls;
}

AccessibleRole RoleOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Heading:
      return AccessibleRole::Label;
    case ControlKind::CheckBox:
      return AccessibleRole::CheckBox;
    case ControlKind::TextField:
      return AccessibleRole::Text;
    case ControlKind::Swatch:
    case ControlKind::Button:
      return AccessibleRole::PushButton;
  }
  return AccessibleRole::Label;
}

std::u16string ProgressValue(int64_t position, int64_t maximum) {
  // Integer division truncates, so position 2 of 3 gives 66%; a maximum of 0 or less gives 0%.
  const int64_t percent = maximum > 0 ? std::clamp<int64_t>(position * 100 / maximum, 0, 100) : 0;
  return Utf8ToUtf16(std::to_string(percent)) + u"%";
}

std::u16string RowDescription(int32_t color) {
  return u"colour " + ColourWords(color) + u"; F4 or Ctrl+Space changes it";
}

std::u16string PickerTitle(int id, std::u16string_view channelName) {
  // id % 10 is the row, so swatch 133 gives row 3.
  return u"Colour of row " + Utf8ToUtf16(std::to_string(id % 10)) + u", " + ChannelCalled(channelName);
}

std::u16string RangeAnnouncement(int id, std::u16string_view channelName, std::u16string_view why) {
  return AccessibleName(id, channelName) + u": " + std::u16string(why.empty() ? u"the warning is gone" : why);
}

std::u16string ChannelCalled(std::u16string_view channelName) {
  while (!channelName.empty() && channelName.front() == u' ') channelName.remove_prefix(1);
  while (!channelName.empty() && channelName.back() == u' ') channelName.remove_suffix(1);
  return channelName.empty() ? std::u16string(u"unnamed") : std::u16string(channelName);
}

std::u16string AccessibleName(int id, std::u16string_view channelName, int32_t color) {
  // In the order of a row's bases, 100 to 150.
  static constexpr std::u16string_view kWhat[] = {u"enabled", u"name", u"unit", u"colour", u"minimum", u"maximum"};
  // The column comes from the tens: 100 gives "enabled" and 130 gives "colour". Ids outside 100 to
  // 159 are clamped to the first or last word.
  const int column = std::clamp(id / 10 - kEnabledBoxBase / 10, 0, static_cast<int>(std::size(kWhat)) - 1);
  std::u16string name = u"Row " + Utf8ToUtf16(std::to_string(id % 10)) + u", ";
  name += ChannelCalled(channelName);
  name += u": ";
  name += kWhat[column];
  if (id / 10 == kColorSwatchBase / 10) name += u", " + ColourWords(color);
  return name;
}

// The low byte is red, so 0x0000FF is red (255, 0, 0).
Rgb RgbOf(int32_t color) { return {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF}; }

int32_t ColorOf(const Rgb& rgb) { return (rgb.Red & 0xFF) | ((rgb.Green & 0xFF) << 8) | ((rgb.Blue & 0xFF) << 16); }

std::u16string ColourWords(int32_t color) {
  struct Named {
    const char16_t* Name;
    int R, G, B;
  };
  static constexpr Named kNamed[] = {
      {u"black", 0, 0, 0},       {u"white", 255, 255, 255}, {u"grey", 128, 128, 128},   {u"silver", 192, 192, 192},
      {u"red", 255, 0, 0},       {u"dark red", 128, 0, 0},  {u"orange", 255, 165, 0},   {u"yellow", 255, 255, 0},
      {u"olive", 128, 128, 0},   {u"green", 0, 255, 0},     {u"dark green", 0, 128, 0}, {u"cyan", 0, 255, 255},
      {u"teal", 0, 128, 128},    {u"blue", 0, 0, 255},      {u"navy", 0, 0, 128},       {u"purple", 128, 0, 128},
      {u"magenta", 255, 0, 255}, {u"pink", 255, 192, 203},  {u"brown", 139, 69, 19},
  };
  const auto [r, g, b] = RgbOf(color);
  const Named* nearest = &kNamed[0];
  int best = std::numeric_limits<int>::max();
  // Uses squared distance in RGB. Only a strictly smaller distance replaces the pick, so on a tie
  // the earlier entry stays. For (200, 0, 0) the distance is 3025 to red and 5184 to dark red, so
  // red is chosen.
  for (const Named& n : kNamed) {
    const int distance = (n.R - r) * (n.R - r) + (n.G - g) * (n.G - g) + (n.B - b) * (n.B - b);
    if (distance < best) {
      best = distance;
      nearest = &n;
    }
  }
  return std::u16string(nearest->Name) + u" (" + Utf8ToUtf16(std::to_string(r)) + u", " +
         Utf8ToUtf16(std::to_string(g)) + u", " + Utf8ToUtf16(std::to_string(b)) + u")";
}

std::u16string RangeProblem(std::u16string_view text, bool firstColumn) {
  // A sign, digits with at most one point among them, and an exponent.
  size_t i = 0;
  const auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
    return i - start;
  };
  // An empty field counts as no problem and gets no warning.
  if (text.empty()) return {};
  if (text[i] == u'+' || text[i] == u'-') ++i;
  size_t mantissa = digits();
  if (i < text.size() && text[i] == u'.') {
    ++i;
    mantissa += digits();
  }
  // At least one digit must come before or after the point: ".5" and "5." pass, while "." and "+"
  // do not.
  bool number = mantissa > 0;
  if (number && i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    // An 'e' must be followed by digits: "1e" and "1e+" fail, and "1e5" passes.
    number = digits() > 0;
  }
  // Anything left after the number, such as ",6" in "0,6" or a trailing space, makes it no number.
  if (number && i == text.size()) return {};
  // As LibreOffice Calc 7.4 and Gnumeric 1.12 read such a file (scripts/reader-facts).
  if (firstColumn) {
    return u"Not a number. In the first exported column, LibreOffice Calc stops reading the DIF file at this cell "
           u"and shows only the rows above it, without a word; write numbers with a point, as 0.6.";
  }
  return u"Not a number. LibreOffice Calc shows this cell as an error (#ERR) and reads the rest, Gnumeric "
         u"takes it for 0; write numbers with a point, as 0.6.";
}

bool FirstExported(const ProgramState& state, int channel) {
  // Any enabled channel before this one makes it not first. Channel 1 is always first, since the
  // loop has nothing to check.
  for (int k = 1; k < channel; ++k) {
    if (state.Table[k].Enabled != 0) return false;
  }
  return true;
}

std::u16string_view StatusFileName(std::u16string_view logPath) {
  // Both separators count, so a backslash path and a slash path give the same name; without a
  // separator the whole path is the name.
  const size_t sep = logPath.find_last_of(u"/\\");
  return sep == std::u16string_view::npos ? logPath : logPath.substr(sep + 1);
}

std::u16string OneLineText(std::u16string_view text) {
  std::u16string line;
  for (size_t i = 0; i < text.size(); ++i) {
    // Skipping the CR of a CR LF pair leaves one space for it: "a\r\nb" gives "a b", but "a\n\nb"
    // gives two spaces.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;  // CR LF is one break
    line += text[i] == u'\r' || text[i] == u'\n' ? u' ' : text[i];
  }
  return line;
}

int ProgressMaximum(size_t rowCount) {
  // The lower clamp of 1 keeps a bar from running 0 to 0; the upper clamp is int's largest value,
  // because the bar counts in int.
  return static_cast<int>(std::clamp<size_t>(rowCount, 1, static_cast<size_t>(std::numeric_limits<int>::max())));
}

std::u16string ExportFailureMessage(const std::u16string& file, const std::u16string& reason) {
  return u"The DIF file could not be written:\n" + file + u"\n\n" + reason;
}

void ToggleChannel(ProgramState& state, int channel, bool checked) { state.Table[channel].Enabled = checked ? 1 : 0; }

bool ChooseColour(ProgramState& state, int channel, int32_t chosen) {
  // A cancelled picker (-1), or any other negative value, leaves the colour as it was.
  if (chosen < 0) return false;
  state.Table[channel].Color = chosen;
  return true;
}

std::vector<LogProblem> ConvertRows(ProgramState& state, const std::vector<RowTexts>& rows,
                                    const std::function<void(int32_t position)>& showProgress,
                                    const std::atomic<bool>* stop) {
  // rows[0] fills channel 1, and slot 0 is never written. Enabled and Color are not among the
  // texts, because clicks set them at once.
  int32_t k = 1;
  for (const RowTexts& row : rows) {
    Channel& c = state.Table[k++];
    c.Name = row.Name;
    c.Unit = row.Unit;
    c.Min = row.Min;
    c.Max = row.Max;
  }
  return ExportAllLogs(state, showProgress, stop);
}

void ResetChannels(ProgramState& state) {
  ApplyDefaults(state.Table);
  // The header's names go over the defaults, so every row shows the log's channel names again.
  TakeHeaderNames(state.Table, state.Log.LogHeader, state.Log.ColumnCount);
}
