// The values that live from their stage to the end of the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/channel_table.h"
#include "convert/dif_export.h"
#include "convert/log_reader.h"

// Why a log, or a file of its export, was not converted.
struct LogProblem {
  std::u16string File;
  std::u16string Reason;  // "cannot be read: ...", "could not be written: ..."
};

struct ProgramState {
  ChannelTable Table;
  std::u16string LogPath;
  LogData Log;  // LogHeader, ColumnCount, LogRows
  int32_t TupleWidth = 0;
  // Further logs of the run, converted after the first with its table; each
  // is read when its turn comes, so that only one log is in memory.
  std::vector<std::u16string> MoreLogs;
  std::vector<LogProblem> LeftOut;  // logs of the run that could not be opened
};

// The start of every run: the defaults, then the log, its channels named
// from its header. False when the log cannot be read; nothing of it is kept.
bool OpenLog(ProgramState& state, std::u16string_view logPath, const ReadProgress& progress = {});

// What "Convert" does once the window's texts are in the table: counts the
// tuple width, renews every label and writes the export, which never
// replaces the log it was read from.
ExportResult ExportTable(ProgramState& state, const ProgressCallback& setProgress, ExportOptions options = {});
