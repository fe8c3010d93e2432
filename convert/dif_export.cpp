#include "convert/dif_export.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <new>

#include "convert/chunk_pipeline.h"
#include "convert/dif_text.h"
#include "convert/job_behind.h"
#include "system/atomic_file.h"

namespace {

// A file written already, reaching the disk while the next ones are written;
// it takes its name once it is there. Its file outlives the thread that flushes it.
struct FileBehind {
  std::unique_ptr<AtomicFile> File;
  std::u16string Name;
  FileId Id;                 // learned while it is still open
  bool OutOfMemory = false;  // while it was made durable
  JobBehind Flusher;
};

// The files behind, oldest first: two, as the disk takes in two files at
// once faster than one after the other. They take their names in order.
struct FilesBehind {
  static constexpr size_t kDepth = 2;
  std::array<FileBehind, kDepth> Files;
  size_t Oldest = 0;
  size_t Count = 0;
  FileBehind& First() { return Files[Oldest]; }
  FileBehind& Next() { return Files[(Oldest + Count) % kDepth]; }
};

// What every file of an export shares, and how far it got.
struct ExportRun {
  const std::string& Descriptors;
  const RowList& Rows;
  ChunkFormatter& Formatter;
  const ProgressCallback& SetProgress;
  const ExportOptions& Options;
  ExportResult& Result;
  FilesBehind& Behind;
  int64_t RowsWritten = 0;  // over all files so far
};

void Fail(ExportResult& result, const std::u16string& name, const std::u16string& reason) {
  if (!result.Ok) return;  // the first failure is the one reported
  result.Ok = false;
  result.FailedFile = name;
  result.Reason = reason;
}

// A file that replaced another is looked up by its name: replacing may give
// it the old file's identity.
void Finished(ExportResult& result, const ExportOptions& options, const std::u16string& name, const AtomicFile& file,
              FileId id) {
  if ((file.Replaces || !id.Known()) && !FileIdOf(name, id)) id = FileId{};
  if (id.Known()) result.WrittenIds.push_back(id);
  result.Written.push_back(name);
  if (options.FileWritten) options.FileWritten(name);
}

// Gives a durable file its name and tells of it; false when it failed. A
// file whose name was taken is told of even then: it stands there whole.
bool Named(ExportResult& result, const ExportOptions& options, const std::u16string& name, AtomicFile& file,
           FileId id) {
  const bool named = NameAtomic(file);
  if (file.Named) Finished(result, options, name, file, id);
  if (!named) Fail(result, name, AtomicFailureReason(file));
  return named;
}

// Names the oldest file behind once it is durable, and tells of it; false when it failed.
bool NameOldest(FilesBehind& files, ExportResult& result, const ExportOptions& options) {
  if (files.Count == 0) return true;
  FileBehind& behind = files.First();
  behind.Flusher.Wait();
  const std::unique_ptr<AtomicFile> file = std::move(behind.File);
  files.Oldest = (files.Oldest + 1) % FilesBehind::kDepth;
  --files.Count;
  if (behind.OutOfMemory) {
    AbandonAtomic(*file);
    Fail(result, behind.Name, u"not enough memory");
    return false;
  }
  return Named(result, options, behind.Name, *file, behind.Id);
}

// Names every file behind, in order, up to the first that failed.
bool NameAll(FilesBehind& files, ExportResult& result, const ExportOptions& options) {
  while (files.Count > 0) {
    if (!NameOldest(files, result, options)) return false;
  }
  return true;
}

// Writes the export's file fileNumber (from 1) under name, the last one
// when last; a failure goes into the result. Running out of memory throws,
// and the caller reports it.
void WriteExportFile(const std::u16string& name, int64_t fileNumber, bool last, ExportRun& run) {
  const RowList& logRows = run.Rows;
  int64_t& rowsWritten = run.RowsWritten;
  const ProgressCallback& setProgress = run.SetProgress;
  // Any exception (no memory, say) leaves with the file's temporary.
  auto file = std::make_unique<AtomicFile>();
  bool written = false;  // every byte, with nothing failed
  bool behindFailed = false;
  if (BeginAtomic(name, AtomicTarget::ReplaceOrCreate, *file)) {
    const auto rowCount = static_cast<int64_t>(logRows.size());
    const int64_t vectors =
        fileNumber * kRowsPerFile < rowCount ? kRowsPerFile + 12 : rowCount - (fileNumber - 1) * kRowsPerFile + 12;
    const std::string header = FileHeader(vectors);
    WriteAtomic(*file, header.data(), header.size());
    WriteAtomic(*file, run.Descriptors.data(), run.Descriptors.size());

    const int64_t lastRow = std::min(rowCount, fileNumber * kRowsPerFile);
    while (rowsWritten < lastRow) {
      if (run.Options.Stop != nullptr && run.Options.Stop->load()) {
        Fail(run.Result, name, std::u16string(kExportStopped));
        return;  // the file goes with its temporary, those behind with theirs
      }
      const auto index = static_cast<size_t>(rowsWritten / kChunkRows);
      Chunk& chunk = run.Formatter.Take(index);
      if (chunk.OutOfMemory) throw std::bad_alloc();
      if (!WriteAtomic(*file, chunk.Bytes.data(), chunk.Bytes.size())) break;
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
      // The files before take their names as soon as they are on the disk.
      while (run.Behind.Count > 0 && run.Behind.First().Flusher.Done() && !behindFailed) {
        behindFailed = !NameOldest(run.Behind, run.Result, run.Options);
      }
      if (behindFailed) break;
    }
    if (!behindFailed) {
      if (setProgress) setProgress(rowsWritten);
      written = WriteAtomic(*file, kFileEnd, sizeof(kFileEnd) - 1);
    }
  }
  if (behindFailed) return;
  if (written && !last) {
    // The files take their names in order: this one only after those before.
    if (run.Behind.Count == FilesBehind::kDepth && !NameOldest(run.Behind, run.Result, run.Options)) return;
    FileBehind& behind = run.Behind.Next();
    // Every row of this file is in it: no chunk formatted later reads them.
    RowList* const rows = run.Options.GiveBack;
    const auto firstRow = static_cast<size_t>((fileNumber - 1) * kRowsPerFile);
    const auto endRow = static_cast<size_t>(rowsWritten);
    // What may run out of memory comes first: a file counted behind is always on its way to the disk.
    std::u16string behindName = name;
    std::function<void()> flush = [&behind, rows, firstRow, endRow] {
      try {
        if (MakeAtomicDurable(*behind.File)) behind.Id = HandleFileId(behind.File->File);
      } catch (const std::bad_alloc&) {
        behind.OutOfMemory = true;
      }
      if (rows != nullptr && firstRow < endRow) {
        rows->Bytes.Discard(rows->Ends.Begin(firstRow), rows->Ends.End(endRow - 1));
      }
    };
    behind.File = std::move(file);
    behind.Name = std::move(behindName);
    behind.Id = FileId{};
    behind.OutOfMemory = false;
    ++run.Behind.Count;
    behind.Flusher.Start(std::move(flush));
    return;
  }
  if (!NameAll(run.Behind, run.Result, run.Options)) return;
  // The last file, or one that failed: made durable and named here.
  FileId id;
  if (MakeAtomicDurable(*file)) id = HandleFileId(file->File);
  Named(run.Result, run.Options, name, *file, id);
}

}  // namespace

ExportResult DifExport(std::u16string_view logPath, const RowList& logRows, int32_t columnCount,
                       const ChannelTable& table, int32_t tupleWidth, const ProgressCallback& setProgress,
                       const ExportOptions& options) {
  ExportResult result;
  std::vector<std::u16string> names;
  FilesBehind behind;
  try {
    const Layout layout = LayoutOf(table, columnCount);
    const std::string descriptors = DescriptorBlock(table, layout, tupleWidth);
    names = ExportFileNames(logPath, logRows.size(), options.OutputFolder);
    TidyFolderOf(names.front());
    ChunkFormatter formatter(logRows, layout);

    ExportRun run{descriptors, logRows, formatter, setProgress, options, result, behind};
    for (size_t fileIndex = 0; fileIndex < names.size() && result.Ok; ++fileIndex) {
      const std::u16string& name = names[fileIndex];
      const std::u16string forbidden = ForbiddenTarget(name, options.Log, options.WrittenBefore);
      if (!forbidden.empty()) {
        if (NameAll(behind, result, options)) Fail(result, name, forbidden);
        break;
      }
      WriteExportFile(name, static_cast<int64_t>(fileIndex) + 1, fileIndex + 1 == names.size(), run);
    }
  } catch (const std::bad_alloc&) {
    // Whatever was being written is gone with its temporary; the files before it stay.
    const size_t failed = result.Written.size() + behind.Count;
    const std::u16string name = failed < names.size() ? names[failed] : std::u16string(logPath);
    try {
      if (NameAll(behind, result, options)) Fail(result, name, u"not enough memory");
    } catch (const std::bad_alloc&) {
      Fail(result, name, u"not enough memory");
    }
  }
  return result;
}
