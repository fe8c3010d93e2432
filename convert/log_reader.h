// Reads the whole log once: the header line, the number of its columns and
// the data lines after it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "convert/channel_table.h"
#include "system/file_id.h"
#include "convert/log_rows.h"

// The table holds a time column and nine data columns; columns of a longer
// header are ignored after the tenth.
inline constexpr int32_t kMaxColumns = kChannelSlots;

struct LogData {
  std::u16string LogHeader;
  int32_t ColumnCount = 0;  // 0 until a header is found
  RowList LogRows;
  FileId LogId;                // the file read, which no output may replace
  bool OutOfMemory = false;    // why ReadLog gave false, when the lines did not fit in memory
  std::u16string ReadFailure;  // why it gave false, when the file could not be opened or read
};

// False when the file cannot be opened or a read fails at any point
// (ReadFailure says why), or its lines do not fit in memory (OutOfMemory);
// the table has not changed then and no line is kept. Otherwise
// the log is read to its end, the data channels of the table are named from
// the header, and the result is true (also for a log without a header).
// progress hears now and then how many of the file's bytes were read.
using ReadProgress = std::function<void(int64_t bytesRead, int64_t fileSize)>;
bool ReadLog(std::u16string_view path, LogData& log, ChannelTable& table, const ReadProgress& progress = {});
