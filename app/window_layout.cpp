#include "app/window_layout.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "app/several_logs.h"

namespace {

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
  const int buttonsY = 30 * rows + 50;
  controls.push_back({ControlKind::Button, kConvertButtonId, 70, buttonsY, 150, 30, u"Convert", 0});
  controls.push_back({ControlKind::Button, kResetButtonId, 230, buttonsY, 50, 30, u"Reset", 0});
  return controls;
}

std::u16string AccessibleName(int id, const std::u16string& channelName) {
  const int column = std::clamp(id / 10 - kEnabledBoxBase / 10, 0, static_cast<int>(std::size(kHeadings)) - 1);
  return std::u16string(kHeadings[column].Text) + u": " + channelName;
}

std::u16string_view StatusFileName(std::u16string_view logPath) {
  const size_t sep = logPath.find_last_of(u"/\\");
  return sep == std::u16string_view::npos ? logPath : logPath.substr(sep + 1);
}

std::u16string OneLineText(std::u16string_view text) {
  std::u16string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;  // CR LF is one break
    line += text[i] == u'\r' || text[i] == u'\n' ? u' ' : text[i];
  }
  return line;
}

int ProgressMaximum(size_t rowCount) {
  return static_cast<int>(std::clamp<size_t>(rowCount, 1, static_cast<size_t>(std::numeric_limits<int>::max())));
}

std::u16string ExportFailureMessage(const std::u16string& file, const std::u16string& reason) {
  return u"The DIF file could not be written:\n" + file + u"\n\n" + reason;
}

void ToggleChannel(ProgramState& state, int channel, bool checked) { state.Table[channel].Enabled = checked ? 1 : 0; }

bool ChooseColour(ProgramState& state, int channel, int32_t chosen) {
  if (chosen < 0) return false;
  state.Table[channel].Color = chosen;
  return true;
}

std::vector<LogProblem> ConvertRows(ProgramState& state, const std::vector<RowTexts>& rows,
                                    const std::function<void(int32_t position)>& showProgress) {
  for (size_t i = 0; i < rows.size(); ++i) {
    Channel& c = state.Table[i + 1];
    c.Name = rows[i].Name;
    c.Unit = rows[i].Unit;
    c.Min = rows[i].Min;
    c.Max = rows[i].Max;
  }
  return ExportAllLogs(state, showProgress);
}

void ResetChannels(ProgramState& state) {
  ApplyDefaults(state.Table);
  TakeHeaderNames(state.Table, state.Log.LogHeader, state.Log.ColumnCount);
}
