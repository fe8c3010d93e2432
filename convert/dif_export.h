// Writes the log's rows as DIF files beside the log: one file for up to
// 65536 rows, numbered files of 65536 rows each for a longer log.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/channel_table.h"
#include "convert/export_names.h"
#include "system/file_id.h"
#include "convert/log_rows.h"

struct ExportResult {
  bool Ok = true;
  std::vector<std::u16string> Written;  // the files finished, in order
  std::u16string FailedFile;            // set when Ok is false
  std::u16string Reason;                // the system's reason for the failure
  std::vector<FileId> WrittenIds;       // which files those are, whatever their names
};

// Called with the number of rows written so far, over all files: at every
// 100th row and at the end of each file.
using ProgressCallback = std::function<void(int64_t rowsWritten)>;

// Where the files go, which files an export must never replace whatever
// their names, and who hears of each file as soon as it is in place.
struct ExportOptions {
  std::u16string OutputFolder;        // "" beside the log; else ending in a separator
  FileId Log;                         // the log being read
  std::vector<FileId> WrittenBefore;  // files this run wrote already
  std::function<void(const std::u16string& file)> FileWritten;
  // The rows exported, when they are exported once and then forgotten (the
  // batch converter's): their memory goes back to the system as each file
  // is written, for the written files' cache to take.
  RowList* GiveBack = nullptr;
  // Once set, the export stops as an interruption stops it: the file being
  // written and those not yet named are removed, the files named stay.
  const std::atomic<bool>* Stop = nullptr;
};

// The failure of an export that was asked to stop.
inline constexpr std::u16string_view kExportStopped = u"stopped";

// What an export writes: the log's rows, as the table describes its columns.
struct ExportInput {
  std::u16string_view LogPath;
  const RowList& Rows;
  int32_t ColumnCount = 0;
  const ChannelTable& Table;
  int32_t TupleWidth = 0;
};

// The export stops at the first file that cannot be written; files finished
// before it stay.
ExportResult DifExport(const ExportInput& input, const ProgressCallback& setProgress,
                       const ExportOptions& options = {});
