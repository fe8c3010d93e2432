#include "convert/dif_export.h"

#include <algorithm>
#include <functional>
#include <new>

#include "convert/chunk_pipeline.h"
#include "convert/dif_text.h"
#include "system/ordered_save.h"

namespace {

// What every file of an export shares, and how far it got.
struct ExportRun {
  const std::string& Descriptors;
  const RowList& Rows;
  ChunkFormatter& Formatter;
  const ProgressCallback& SetProgress;
  const ExportOptions& Options;
  OrderedSave& Save;
  int64_t RowsWritten = 0;  // over all files so far
};

// The file's header and the channels' descriptors: file fileNumber (from 1)
// holds up to kRowsPerFile rows and the 12 vectors before them.
void WriteLeadingBlocks(int64_t fileNumber, ExportRun& run) {
  const auto rowCount = static_cast<int64_t>(run.Rows.size());
  const int64_t vectors =
      fileNumber * kRowsPerFile < rowCount ? kRowsPerFile + 12 : rowCount - (fileNumber - 1) * kRowsPerFile + 12;
  const std::string header = FileHeader(vectors);
  run.Save.Write(header.data(), header.size());
  run.Save.Write(run.Descriptors.data(), run.Descriptors.size());
}

// Every 100th row reached in the chunk that ends at chunkEnd.
void ReportChunk(const ExportRun& run, size_t index, int64_t chunkEnd) {
  if (!run.SetProgress) return;
  for (int64_t n = (static_cast<int64_t>(index) * kChunkRows / 100 + 1) * 100; n <= chunkEnd; n += 100) {
    run.SetProgress(n);
  }
}

// The rows of file fileNumber, chunk by chunk as the formatter makes them;
// the files before take their names as soon as they are on the disk. False
// when the run stopped or failed. Running out of memory throws.
bool WriteRows(const std::u16string& name, int64_t fileNumber, ExportRun& run) {
  const auto rowCount = static_cast<int64_t>(run.Rows.size());
  const int64_t lastRow = std::min(rowCount, fileNumber * kRowsPerFile);
  while (run.RowsWritten < lastRow) {
    if (run.Options.Stop != nullptr && run.Options.Stop->load()) {
      run.Save.Fail(name, std::u16string(kExportStopped));
      return false;  // the file goes with its temporary, those behind with theirs
    }
    const auto index = static_cast<size_t>(run.RowsWritten / kChunkRows);
    Chunk& chunk = run.Formatter.Take(index);
    if (chunk.OutOfMemory) throw std::bad_alloc();
    if (!run.Save.Write(chunk.Bytes.data(), chunk.Bytes.size())) return false;
    const int64_t chunkEnd = std::min(rowCount, static_cast<int64_t>(index + 1) * kChunkRows);
    ReportChunk(run, index, chunkEnd);
    run.RowsWritten = std::min(lastRow, chunkEnd);
    run.Formatter.Done(index);
    if (!run.Save.NameReady()) return false;
  }
  return true;
}

// Writes the export's file fileNumber (from 1) under name, the last one
// when last; a failure goes into the save. Running out of memory throws,
// and the caller reports it.
void WriteExportFile(const std::u16string& name, int64_t fileNumber, bool last, ExportRun& run) {
  if (!run.Save.Begin(name)) return;
  WriteLeadingBlocks(fileNumber, run);
  if (!WriteRows(name, fileNumber, run)) return;
  if (run.SetProgress) run.SetProgress(run.RowsWritten);
  if (!run.Save.Write(kFileEnd, sizeof(kFileEnd) - 1)) return;
  // Every row of this file is in it: no chunk formatted later reads them,
  // so the batch converter's memory of them goes back once it is on the disk.
  RowList* const rows = last ? nullptr : run.Options.GiveBack;
  const auto firstRow = static_cast<size_t>((fileNumber - 1) * kRowsPerFile);
  const auto endRow = static_cast<size_t>(run.RowsWritten);
  std::function<void()> giveBack;
  if (rows != nullptr && firstRow < endRow) {
    giveBack = [rows, firstRow, endRow] {
      rows->Bytes.Discard(rows->Ends.Begin(firstRow), rows->Ends.End(endRow - 1));
    };
  }
  if (run.Save.Finish(std::move(giveBack)) && last) run.Save.NameAll();
}

void Report(const OrderedSave& save, ExportResult& result) {
  result.Ok = save.Ok();
  result.FailedFile = save.FailedFile();
  result.Reason = save.Reason();
}

}  // namespace

ExportResult DifExport(const ExportInput& input, const ProgressCallback& setProgress, const ExportOptions& options) {
  const std::u16string_view logPath = input.LogPath;
  const RowList& logRows = input.Rows;
  ExportResult result;
  OrderedSave save([&result, &options](const std::u16string& name, FileId id) {
    if (id.Known()) result.WrittenIds.push_back(id);
    result.Written.push_back(name);
    if (options.FileWritten) options.FileWritten(name);
  });
  std::vector<std::u16string> names;
  size_t fileIndex = 0;  // the file being written
  try {
    const Layout layout = LayoutOf(input.Table, input.ColumnCount);
    const std::string descriptors = DescriptorBlock(input.Table, layout, input.TupleWidth);
    names = ExportFileNames(logPath, logRows.size(), options.OutputFolder);
    TidyFolderOf(names.front());
    ChunkFormatter formatter(logRows, layout);

    ExportRun run{descriptors, logRows, formatter, setProgress, options, save};
    for (; fileIndex < names.size() && save.Ok(); ++fileIndex) {
      const std::u16string& name = names[fileIndex];
      const std::u16string forbidden = ForbiddenTarget(name, options.Log, options.WrittenBefore);
      if (!forbidden.empty()) {
        if (save.NameAll()) save.Fail(name, forbidden);
        break;
      }
      WriteExportFile(name, static_cast<int64_t>(fileIndex) + 1, fileIndex + 1 == names.size(), run);
    }
  } catch (const std::bad_alloc&) {
    // Whatever was being written is gone with its temporary; the files before it stay.
    const std::u16string name = fileIndex < names.size() ? names[fileIndex] : std::u16string(logPath);
    try {
      if (save.NameAll()) save.Fail(name, u"not enough memory");
    } catch (const std::bad_alloc&) {
      save.Fail(name, u"not enough memory");
    }
  }
  Report(save, result);
  return result;
}
