#include "convert/dif_export.h"

#include <algorithm>
#include <new>

#include "convert/chunk_pipeline.h"
#include "convert/dif_text.h"
#include "system/atomic_file.h"

namespace {

// What every file of an export shares, and how far it got.
struct ExportRun {
  const std::string& Descriptors;
  const RowList& Rows;
  ChunkFormatter& Formatter;
  const ProgressCallback& SetProgress;
  int64_t RowsWritten = 0;  // over all files so far
};

// Writes the export's file fileNumber (from 1) under name: "" once it is in
// place, else why not. Running out of memory throws, and the caller reports it.
std::u16string WriteFile(const std::u16string& name, int64_t fileNumber, ExportRun& run) {
  const RowList& logRows = run.Rows;
  int64_t& rowsWritten = run.RowsWritten;
  const ProgressCallback& setProgress = run.SetProgress;
  // Any exception (no memory, say) leaves with the file's temporary.
  AtomicFile file;
  if (BeginAtomic(name, AtomicTarget::ReplaceOrCreate, file)) {
    const auto rowCount = static_cast<int64_t>(logRows.size());
    const int64_t vectors =
        fileNumber * kRowsPerFile < rowCount ? kRowsPerFile + 12 : rowCount - (fileNumber - 1) * kRowsPerFile + 12;
    const std::string header = FileHeader(vectors);
    WriteAtomic(file, header.data(), header.size());
    WriteAtomic(file, run.Descriptors.data(), run.Descriptors.size());

    const int64_t lastRow = std::min(rowCount, fileNumber * kRowsPerFile);
    while (rowsWritten < lastRow) {
      const auto index = static_cast<size_t>(rowsWritten / kChunkRows);
      Chunk& chunk = run.Formatter.Take(index);
      if (chunk.OutOfMemory) throw std::bad_alloc();
      if (!WriteAtomic(file, chunk.Bytes.data(), chunk.Bytes.size())) break;
      const int64_t chunkEnd =
          std::min(static_cast<int64_t>(logRows.size()), static_cast<int64_t>(index + 1) * kChunkRows);
      if (setProgress) {
        // Every 100th row reached in the chunk.
        for (int64_t n = (static_cast<int64_t>(index) * kChunkRows / 100 + 1) * 100; n <= chunkEnd; n += 100) {
          setProgress(n);
        }
      }
      rowsWritten = std::min(lastRow, chunkEnd);
      run.Formatter.Done(index);
    }
    if (setProgress) setProgress(rowsWritten);
    WriteAtomic(file, kFileEnd, sizeof(kFileEnd) - 1);
  }
  return CommitAtomic(file) ? std::u16string() : AtomicFailureReason(file);
}

}  // namespace

ExportResult DifExport(std::u16string_view logPath, const RowList& logRows, int32_t columnCount,
                       const ChannelTable& table, int32_t tupleWidth, const ProgressCallback& setProgress,
                       const ExportOptions& options) {
  ExportResult result;
  std::vector<std::u16string> names;
  try {
    const Layout layout = LayoutOf(table, columnCount);
    const std::string descriptors = DescriptorBlock(table, layout, tupleWidth);
    names = ExportFileNames(logPath, logRows.size(), options.OutputFolder);
    TidyFolderOf(names.front());
    ChunkFormatter formatter(logRows, layout);

    ExportRun run{descriptors, logRows, formatter, setProgress};
    for (size_t fileIndex = 0; fileIndex < names.size(); ++fileIndex) {
      const std::u16string& name = names[fileIndex];
      std::u16string reason = ForbiddenTarget(name, options.Log, options.WrittenBefore);
      if (reason.empty()) reason = WriteFile(name, static_cast<int64_t>(fileIndex) + 1, run);
      if (reason.empty()) {
        FileId id;
        if (FileIdOf(name, id)) result.WrittenIds.push_back(id);
        result.Written.push_back(name);
        if (options.FileWritten) options.FileWritten(name);
        continue;
      }
      result.Ok = false;
      result.FailedFile = name;
      result.Reason = reason;
      return result;
    }
  } catch (const std::bad_alloc&) {
    // Whatever was being written is gone with its temporary; the files before it stay.
    result.Ok = false;
    result.FailedFile = result.Written.size() < names.size() ? names[result.Written.size()] : std::u16string(logPath);
    result.Reason = u"not enough memory";
  }
  return result;
}
