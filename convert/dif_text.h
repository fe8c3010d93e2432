// The DIF text around the rows: which slots an export writes, the block of
// descriptors that every file repeats, a file's header and its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/channel_table.h"

// A file holds at most this many rows; a longer log gives numbered files.
inline constexpr int64_t kRowsPerFile = 65536;

struct Layout {
  std::vector<int32_t> DataSlots;      // enabled data slots, ascending
  std::vector<int32_t> ExportedSlots;  // enabled slots with slot 0: the cells of a row
  size_t FieldsNeeded = 0;             // how many fields of a row the cells reach
};

// The slots an export writes, from the table's ticks.
Layout LayoutOf(const ChannelTable& table, int32_t columnCount);
// The cells of every tuple: the time column, whatever its box says, and each
// enabled data slot.
int32_t TupleWidthOf(const Layout& layout);
// Everything from line 6 of a file's header to the title tuple: the same in every file.
std::string DescriptorBlock(const ChannelTable& table, const Layout& layout, int32_t tupleWidth);
// A file's first five lines, for a file of that many vectors (rows + 12).
std::string FileHeader(int64_t vectors);
// What ends every file.
inline constexpr char kFileEnd[] = "-1,0\r\nEOD\r\n";
