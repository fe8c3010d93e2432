/*
 * Builds the DIF text that surrounds a log's rows. LayoutOf picks the slots to write from the
 * table's enabled flags. TupleWidthOf turns that layout into the number of cells per tuple, and
 * DescriptorBlock uses that width to pad every descriptor tuple to a full row. Small helpers
 * append cells in DIF's vector syntax: a tuple opens with "-1,0" and "BOT", a string cell is "1,0"
 * then quoted UTF-8, and a number cell is "0,value" then "V".
 */
#include "convert/dif_text.h"

#include <algorithm>

#include "convert/text_rules.h"
#include "system/utf.h"

namespace {

void AddLine(std::string& out, std::string_view text) {
  out.append(text);
  out.append("\r\n");
}
void AddTupleStart(std::string& out) { out.append("-1,0\r\nBOT\r\n"); }
void AddStringCell(std::string& out, std::u16string_view text) {
  out.append("1,0\r\n\"");
  AppendUtf8(out, text);
  out.append("\"\r\n");
}
void AddNumberCell(std::string& out, std::u16string_view text) {
  out.append("0,");
  AppendUtf8(out, text);
  out.append("\r\nV\r\n");
}
void AddLabelTuple(std::string& out, std::u16string_view label) {
  AddTupleStart(out);
  AddStringCell(out, label);
}

// A label and unit that TextEquals judges equal give the label alone. Otherwise the unit is added
// in parentheses, with no space for the time column: label "Speed" and unit "km/h" give "Speed
// (km/h)" for a data column and "Speed(km/h)" for the time column.
std::u16string ColumnTitle(const Channel& channel, bool timeColumn) {
  if (TextEquals(channel.Label, channel.Unit)) return channel.Label;
  return channel.Label + (timeColumn ? u"(" : u" (") + channel.Unit + u")";
}

}  // namespace

// Slots are scanned in ascending order, so both lists come out ascending. FieldsNeeded is the last
// exported slot plus one: exported slots 0, 2 and 5 give 6, and no enabled slot gives 0.
Layout LayoutOf(const ChannelTable& table, int32_t columnCount) {
  Layout layout;
  for (int32_t s = 0; s < UsedSlots(columnCount); ++s) {
    if (table[s].Enabled == 0) continue;
    layout.ExportedSlots.push_back(s);
    if (s != kTimeSlot) layout.DataSlots.push_back(s);
  }
  layout.FieldsNeeded = layout.ExportedSlots.empty() ? 0 : static_cast<size_t>(layout.ExportedSlots.back()) + 1;
  return layout;
}

// The time column always counts here, whether or not it is in DataSlots: three enabled data slots
// give a width of 4.
int32_t TupleWidthOf(const Layout& layout) { return 1 + static_cast<int32_t>(layout.DataSlots.size()); }

std::string DescriptorBlock(const ChannelTable& table, const Layout& layout, int32_t tupleWidth) {
  std::string out;
  AddLine(out, "\"LMTR\"");
  AddLine(out, "TUPLES");
  out.append("0,");
  AddLine(out, Utf16ToUtf8(IntText(tupleWidth)));
  std::u16string pattern = u"1";
  // The pattern is "1" followed by tupleWidth-1 copies of '2', padded with '0' to 97 characters,
  // so width 4 gives "1222" then zeros. The max keeps a width of 0 from asking for a negative
  // count.
  pattern.append(static_cast<size_t>(std::max(tupleWidth - 1, 0)), u'2');
  out.append("\"");
  AppendUtf8(out, PadRight(pattern, 97, u'0'));
  AddLine(out, "\"");
  AddLine(out, "DATA");
  AddLine(out, "0,0");
  AddLine(out, "\"\"");

  AddLabelTuple(out, u"Input Description");
  // Each descriptor tuple is padded with empty string cells to tupleWidth cells. The
  // "Stochiometric:" tuple already holds a label and a number, so its padding starts at 2.
  for (int32_t i = 1; i < tupleWidth; ++i) AddStringCell(out, u"");
  AddLabelTuple(out, u"Stochiometric:");
  AddNumberCell(out, u"0.000000");
  for (int32_t i = 2; i < tupleWidth; ++i) AddStringCell(out, u"");

  AddLabelTuple(out, u"From device:");
  // The channel number shown is the slot minus one, so slot 3 appears as "Channel 1:2".
  for (int32_t k : layout.DataSlots) AddStringCell(out, u"Quarn (Channel 1:" + IntText(k - 1) + u")");
  AddLabelTuple(out, u"Name:");
  for (int32_t k : layout.DataSlots) AddStringCell(out, table[k].Label);
  AddLabelTuple(out, u"Unit:");
  for (int32_t k : layout.DataSlots) AddStringCell(out, table[k].Unit);
  AddLabelTuple(out, u"Range:");
  for (int32_t k : layout.DataSlots) AddNumberCell(out, table[k].Min);
  AddLabelTuple(out, u"equiv(Sample):");
  for (size_t i = 0; i < layout.DataSlots.size(); ++i) AddNumberCell(out, u"0");
  AddLabelTuple(out, u"to:");
  for (int32_t k : layout.DataSlots) AddNumberCell(out, table[k].Max);
  AddLabelTuple(out, u"equiv(Sample):");
  // The sample equivalent depends on the integer value of Max: "5" gives 1024 and "100" gives
  // 4096.
  for (int32_t k : layout.DataSlots) AddNumberCell(out, IntValue(table[k].Max) < 10 ? u"1024" : u"4096");
  AddLabelTuple(out, u"Color:");
  for (int32_t k : layout.DataSlots) AddNumberCell(out, IntText(table[k].Color));
  AddLabelTuple(out, u"-END-");
  for (size_t i = 0; i < layout.DataSlots.size(); ++i) AddStringCell(out, u"");
  AddLabelTuple(out, u"Session 1");
  for (size_t i = 0; i < layout.DataSlots.size(); ++i) AddStringCell(out, u"");

  AddTupleStart(out);
  // The title tuple lists every exported slot in ascending order, which puts the column titles in
  // the same order as the row cells.
  for (int32_t s : layout.ExportedSlots) AddStringCell(out, ColumnTitle(table[s], s == kTimeSlot));
  return out;
}

std::string FileHeader(int64_t vectors) {
  return "TABLE\r\n0,1\r\n\"EXCEL\"\r\nVECTORS\r\n0," + Utf16ToUtf8(IntText(vectors)) + "\r\n";
}
