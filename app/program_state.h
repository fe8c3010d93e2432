// The values that live from their stage to the end of the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/channel_table.h"
#include "convert/dif_export.h"
#include "convert/log_reader.h"

struct ProgramState {
  ChannelTable Table;
  std::u16string LogPath;
  LogData Log;  // LogHeader, ColumnCount, LogRows
  int32_t TupleWidth = 0;
};

// The start of every run: the defaults, then the log, its channels named
// from its header. False when the log cannot be read; nothing of it is kept.
bool OpenLog(ProgramState& state, std::u16string_view logPath, const ReadProgress& progress = {});

// What "Convert" does once the window's texts are in the table: counts the
// tuple width, renews every label and writes the export, which never
// replaces the log it was read from.
ExportResult ExportTable(ProgramState& state, const ProgressCallback& setProgress, ExportOptions options = {});
