// The export's rows formatted ahead of the writing, on every core.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "convert/dif_text.h"
#include "convert/log_rows.h"
#include "convert/row_format.h"

// The rows of a file are formatted in chunks, on as many threads as there are
// cores, while the calling thread writes the chunks in order: every chunk is
// known once its file's first row is, so the files of a long log and the
// parts of a short one take shape side by side.
constexpr int64_t kChunkRows = 16384;  // a quarter file: chunks never cross files

struct Chunk {
  ByteBuffer Bytes;
  bool Ready = false;
  bool OutOfMemory = false;
};

class ChunkFormatter {
 public:
  // Starts a helper thread for every core but one (fewer where the system
  // gives fewer, none for a short log).
  ChunkFormatter(const RowList& rows, const Layout& layout);
  ~ChunkFormatter();
  ChunkFormatter(const ChunkFormatter&) = delete;
  ChunkFormatter& operator=(const ChunkFormatter&) = delete;

  // Chunk i, formatted; it stays valid until Done(i).
  Chunk& Take(size_t i);
  // Chunk i is written: its memory serves a later chunk, and the helpers may
  // run further ahead.
  void Done(size_t i);

 private:
  void Work();
  void Format(size_t i);

  const RowList& rows_;
  const Layout& layout_;
  std::vector<Chunk> chunks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;     // the next chunk to format
  size_t written_ = 0;  // chunks before it are written
  size_t lead_ = 0;     // how far the helpers may run ahead of the writing
  bool stop_ = false;
  std::vector<ByteBuffer> spare_;
  std::vector<std::jthread> threads_;  // last: they end first
};
