#include "convert/chunk_pipeline.h"

#include <algorithm>
#include <exception>
#include <new>

ChunkFormatter::ChunkFormatter(const RowList& rows, const Layout& layout)
    : rows_(rows),
      layout_(layout),
      chunks_(static_cast<size_t>((static_cast<int64_t>(rows.size()) + kChunkRows - 1) / kChunkRows)) {
  const unsigned cores = std::thread::hardware_concurrency();
  // A helper for every core but one: the calling thread writes, and formats
  // chunks itself while the one it must write next is not ready.
  const size_t workers = cores < 2 || chunks_.size() < 2 ? 0 : std::min<size_t>({cores - 1, 7, chunks_.size()});
  lead_ = 2 * workers + 2;
  threads_.reserve(workers);  // may fail before any thread runs: no thread is left behind
  for (size_t w = 0; w < workers; ++w) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
      // No thread or no memory for one: fewer helpers, or none; the calling
      // thread formats what is left.
      break;
    }
  }
}

// The helpers see the stop, and the threads join as they go.
ChunkFormatter::~ChunkFormatter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
}

Chunk& ChunkFormatter::Take(size_t i) {
  std::unique_lock<std::mutex> lock(mutex_);
  // While chunk i is not ready, this thread formats the next chunk no
  // helper has taken yet, rather than wait.
  while (!chunks_[i].Ready) {
    if (next_ < chunks_.size() && (next_ == i || next_ < written_ + lead_)) {
      const size_t j = next_++;
      lock.unlock();
      Format(j);
      lock.lock();
    } else {
      changed_.wait(lock);
    }
  }
  return chunks_[i];
}

void ChunkFormatter::Done(size_t i) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    chunks_[i].Bytes.Clear();
    spare_.push_back(std::move(chunks_[i].Bytes));
    written_ = i + 1;
  }
  changed_.notify_all();
}

void ChunkFormatter::Work() {
  for (;;) {
    size_t i = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || next_ >= chunks_.size() || next_ < written_ + lead_; });
      if (stop_ || next_ >= chunks_.size()) return;
      i = next_++;
    }
    Format(i);
  }
}

void ChunkFormatter::Format(size_t i) {
  Chunk& chunk = chunks_[i];
  {
    // Fresh memory costs the system a cleared page per 4 KiB: buffers are reused.
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      chunk.Bytes = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  try {
    const int64_t first = static_cast<int64_t>(i) * kChunkRows;
    const int64_t end = std::min(first + kChunkRows, static_cast<int64_t>(rows_.size()));
    // Times count from the first row of each file.
    const int32_t fileStartMs = FileStartMsOf(rows_.Row(static_cast<size_t>(first / kRowsPerFile * kRowsPerFile)));
    for (int64_t r = first; r < end; ++r) {
      AppendRowTuple(chunk.Bytes, rows_.Row(static_cast<size_t>(r)), layout_, fileStartMs);
    }
  } catch (const std::bad_alloc&) {
    chunk.Bytes.Release();
    chunk.OutOfMemory = true;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    chunk.Ready = true;
  }
  changed_.notify_all();
}
