/*
 * Tests check the window's fixed layout and the helpers behind its events. WindowControls lists
 * six headings, six controls per channel row and two buttons at fixed places. AccessibleName and
 * ColourWords put row controls and colours into words, and RangeProblem flags a Min or Max that is
 * not a number. The event helpers change the channel table of a ProgramState. ThreeChannels builds
 * a state whose table takes its names from a four-column header. The conversion test types into
 * the rows and reads the written DIF file back.
 */
#include "app/window_layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "system/utf.h"
#include "support/row_text.h"
#include "support/temp_dir.h"

namespace {

struct LayoutCase {
  int32_t ColumnCount;
  int Rows;
  int ButtonsY;
};

TEST(WindowLayout, ControlsInCreationOrderForAnyNumberOfColumns) {
  // In these cases the rows number one fewer than the columns, up to nine, so 0 or 1 column gives
  // no row. The buttons sit at y = 30 * rows + 50, for example 3 rows give 140 and 9 give 320.
  const LayoutCase cases[] = {{0, 0, 50}, {1, 0, 50}, {2, 1, 80}, {4, 3, 140}, {10, 9, 320}, {12, 9, 320}};
  for (const LayoutCase& c : cases) {
    const std::vector<WindowControl> controls = WindowControls(c.ColumnCount);
    ASSERT_EQ(controls.size(), static_cast<size_t>(6 + 6 * c.Rows + 2)) << c.ColumnCount;
    // Controls come in creation order, not id order, so "In use" (id 3) comes first.
    const WindowControl headings[] = {{ControlKind::Heading, 3, 10, 10, 50, 20, u"In use", 0},
                                      {ControlKind::Heading, 1, 70, 10, 150, 20, u"Fieldname", 0},
                                      {ControlKind::Heading, 2, 230, 10, 50, 20, u"Unit", 0},
                                      {ControlKind::Heading, 4, 290, 10, 50, 20, u"Color", 0},
                                      {ControlKind::Heading, 5, 350, 10, 50, 20, u"Min", 0},
                                      {ControlKind::Heading, 6, 410, 10, 50, 20, u"Max", 0}};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(controls[i], headings[i]) << c.ColumnCount;
    for (int k = 1; k <= c.Rows; ++k) {
      // Row k sits at y = 30k + 10, so row 1 is at 40 and row 9 at 280. Each control's id is its
      // column's tens base plus k, for example 112 for row 2's name field.
      const int y = 30 * k + 10;
      const WindowControl row[] = {{ControlKind::CheckBox, 100 + k, 25, y, 20, 20, {}, k},
                                   {ControlKind::TextField, 110 + k, 70, y, 150, 20, {}, k},
                                   {ControlKind::TextField, 120 + k, 230, y, 50, 20, {}, k},
                                   {ControlKind::Swatch, 130 + k, 305, y, 20, 20, {}, k},
                                   {ControlKind::TextField, 140 + k, 350, y, 50, 20, {}, k},
                                   {ControlKind::TextField, 150 + k, 410, y, 50, 20, {}, k}};
      for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(controls[6 + 6 * static_cast<size_t>(k - 1) + i], row[i]) << c.ColumnCount << " row " << k;
      }
    }
    EXPECT_EQ(controls[controls.size() - 2],
              (WindowControl{ControlKind::Button, 140, 70, c.ButtonsY, 150, 30, u"Convert", 0}));
    EXPECT_EQ(controls.back(), (WindowControl{ControlKind::Button, 150, 230, c.ButtonsY, 50, 30, u"Reset", 0}));
    // Everything fits above the status bar.
    EXPECT_LE(c.ButtonsY + 30, kWindowHeight - kStatusBarHeight);
  }
  // The client area, and the status bar along its bottom: the log's name, then the progress bar.
  EXPECT_EQ((std::vector<int>{kWindowWidth, kWindowHeight, kStatusBarHeight, kStatusNameWidth, kProgressFieldWidth}),
            (std::vector<int>{480, 370, 20, 200, 275}));
}

// Each row control says its row, its channel and what it is; a channel
// without a name still has a row, and a swatch says its colour in words.
TEST(WindowLayout, EveryRowControlIsNamedByItsRowChannelAndJob) {
  const std::pair<int, std::u16string> cases[] = {
      {101, u"Row 1, Lambda: enabled"}, {112, u"Row 2, Lambda: name"},
      {123, u"Row 3, Lambda: unit"},    {134, u"Row 4, Lambda: colour, red (255, 0, 0)"},
      {145, u"Row 5, Lambda: minimum"}, {159, u"Row 9, Lambda: maximum"}};
  // The id's last digit gives the row and its tens digit gives the job, so 134 is row 4's swatch.
  // 0x0000FF is said as red because the low byte holds red.
  for (const auto& [id, name] : cases) EXPECT_EQ(AccessibleName(id, u"Lambda", 0x0000FF), name) << id;
  // A name that is only spaces is said as "unnamed", and the next case shows surrounding spaces
  // are trimmed.
  EXPECT_EQ(AccessibleName(102, u"  "), u"Row 2, unnamed: enabled");
  EXPECT_EQ(AccessibleName(131, u" AFR ", 0), u"Row 1, AFR: colour, black (0, 0, 0)");
}

TEST(WindowLayout, ColoursAreSaidInWordsAndNumbers) {
  // 14418139 is 0xDC00DB, which gives red 0xDB = 219, green 0 and blue 0xDC = 220. 16711680 is
  // 0xFF0000, which is blue in this byte order.
  const std::pair<int32_t, std::u16string> cases[] = {
      {14418139, u"magenta (219, 0, 220)"},  // the default of the first channel, 0x00BBGGRR
      {16711680, u"blue (0, 0, 255)"},      {0x00FFFF, u"yellow (255, 255, 0)"},
      {0x7F7F7F, u"grey (127, 127, 127)"},  {0xFFFFFF, u"white (255, 255, 255)"},
  };
  for (const auto& [colour, words] : cases) EXPECT_EQ(ColourWords(colour), words) << colour;
}

// A Min or Max that no reader takes as a number is flagged, with what the
// readers do with it in its column (as scripts/reader-facts measured them);
// the bytes it puts in the file stay as typed.
TEST(WindowLayout, RangesThatAreNoNumbersAreFlagged) {
  // Accepted: empty text, a sign, a leading or trailing point, and exponents. Refused: a comma, a
  // bare sign or point, a cut-off exponent, surrounding spaces and hex.
  for (const std::u16string_view number : {u"", u"0.6", u"-700", u"+5", u"1.", u".5", u"1e3", u"2.5E-2", u"10000"}) {
    EXPECT_EQ(RangeProblem(number, true), u"") << Utf16ToUtf8(std::u16string(number));
  }
  for (const std::u16string_view text : {u"0,6", u"abc", u"-", u".", u"1e", u" 1", u"1 ", u"1.2.3", u"0x1F"}) {
    EXPECT_EQ(RangeProblem(text, true),
              u"Not a number. In the first exported column, LibreOffice Calc stops reading the DIF file at this "
              u"cell and shows only the rows above it, without a word; write numbers with a point, as 0.6.")
        << Utf16ToUtf8(std::u16string(text));
    // The second argument picks the message, and false is for any column but the first exported
    // one.
    EXPECT_EQ(RangeProblem(text, false),
              u"Not a number. LibreOffice Calc shows this cell as an error (#ERR) and reads the rest, Gnumeric "
              u"takes it for 0; write numbers with a point, as 0.6.")
        << Utf16ToUtf8(std::u16string(text));
  }
  ProgramState state;
  ApplyDefaults(state.Table);
  // Channel 1 is unticked, so channel 2 is the first one exported and channel 3 is not.
  state.Table[1].Enabled = 0;  // the second channel is the files' first column
  EXPECT_TRUE(FirstExported(state, 2));
  EXPECT_FALSE(FirstExported(state, 3));
  EXPECT_TRUE(FirstExported(state, 1));  // ticked again, it would be
}

// The header's first column, Time, is skipped, and the three columns after it name the channels.
ProgramState ThreeChannels() {
  ProgramState state;
  ApplyDefaults(state.Table);
  state.Log.LogHeader = u"\"Time\",\"Lambda\",\"Engine speed\",\"Boost\"";
  state.Log.ColumnCount = 4;
  TakeHeaderNames(state.Table, state.Log.LogHeader, 4);
  return state;
}

TEST(WindowLayout, EventsChangeTheTableAsTheirTableSays) {
  ProgramState state = ThreeChannels();
  ToggleChannel(state, 2, false);
  EXPECT_EQ(state.Table[2].Enabled, 0);
  ToggleChannel(state, 2, true);
  EXPECT_EQ(state.Table[2].Enabled, 1);

  // -1 means cancelled. Because of that, 0 is a real choice, black.
  EXPECT_FALSE(ChooseColour(state, 1, -1));  // cancelled: nothing changes
  EXPECT_EQ(state.Table[1].Color, 0xDC00DB);
  EXPECT_TRUE(ChooseColour(state, 1, 0));  // black is stored as 0
  EXPECT_EQ(state.Table[1].Color, 0);
  EXPECT_TRUE(ChooseColour(state, 3, 0x0000FF));
  EXPECT_EQ(state.Table[3].Color, 0x0000FF);

  state.Table[2].Name = u"From settings";
  state.Table[3].Unit = u"bar";
  // Reset brings back the defaults and the header's names, undoing the colour, name and unit
  // changes made above.
  ResetChannels(state);
  EXPECT_EQ(state.Table[1].Color, 0xDC00DB);
  EXPECT_EQ(state.Table[2].Name, u"Engine speed");
  EXPECT_EQ(state.Table[3].Unit, u"kPa");
}

TEST(WindowLayout, ConvertCopiesTheRowsCountsTheWidthAndExports) {
  TempDir dir;
  ProgramState state = ThreeChannels();
  state.LogPath = Utf8ToUtf16(dir.File("run.csv"));
  AppendRow(state.Log.LogRows, u"12:00:00.000,1,2,3");
  ToggleChannel(state, 2, false);
  // Typed rows go to channels 1 to 3 by position. The second row's texts are not used because
  // channel 2 is unticked.
  const std::vector<RowTexts> typed = {
      {u"Air fuel", u"AFR", u"10", u"20"}, {u"Ignored", u"RPM", u"0", u"1"}, {u"Boost 2", u"bar", u"", u"3"}};
  EXPECT_TRUE(ConvertRows(state, typed, {}).empty());
  // With two of the three channels ticked, the width is 3.
  EXPECT_EQ(state.TupleWidth, 3);
  EXPECT_EQ(state.Table[1].Name, u"Air fuel");
  // The label replaces spaces with underscores, and the DIF heading shows it as "label (unit)".
  EXPECT_EQ(state.Table[1].Label, u"Air_fuel");
  EXPECT_EQ(state.Table[3].Min, u"");
  const std::string dif = ReadBytes(dir.File("run.dif"));
  EXPECT_NE(dif.find("\"Air_fuel (AFR)\""), std::string::npos);
  EXPECT_NE(dif.find("\"Boost_2 (bar)\""), std::string::npos);
  EXPECT_EQ(dif.find("Ignored"), std::string::npos);
}

TEST(WindowLayout, StatusBarShowsTheLogsFileNameAndARangeThatStandsStill) {
  const std::pair<std::u16string_view, std::u16string_view> names[] = {
      {u"/home/me/run 1.csv", u"run 1.csv"},
      {u"C:\\logs\\run 1.csv", u"run 1.csv"},
      {u"Z:\\home/me\\a.b.csv", u"a.b.csv"},
      {u"run.csv", u"run.csv"},
      {u"/home/me/", u""},
  };
  // Both slash kinds separate folders, and the name starts after the last one of either kind. A
  // path ending in a separator gives an empty name.
  for (const auto& [path, name] : names) EXPECT_EQ(StatusFileName(path), name) << Utf16ToUtf8(path);
  // The maximum is at least 1 and is capped at INT_MAX, so 2^40 is clamped.
  EXPECT_EQ(ProgressMaximum(0), 1);
  EXPECT_EQ(ProgressMaximum(1), 1);
  EXPECT_EQ(ProgressMaximum(65537), 65537);
  EXPECT_EQ(ProgressMaximum(size_t{1} << 40), std::numeric_limits<int>::max());
  EXPECT_EQ(ExportFailureMessage(u"/a/b.dif", u"No space left on device"),
            u"The DIF file could not be written:\n/a/b.dif\n\nNo space left on device");
}

TEST(WindowLayout, APastedTextBecomesOneLine) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"two\nlines\r\nhere", u"two lines here"}, {u"a\r\rb", u"a  b"}, {u"\r\n", u" "}, {u"plain", u"plain"}};
  for (const auto& [pasted, line] : cases) EXPECT_EQ(OneLineText(pasted), line);
}

}  // namespace
