/*
 * Hands one finished AtomicFile at a time to a single worker thread, which is started on the first
 * Start. The file_ pointer, guarded by mutex_ and signalled through changed_, is the only link
 * between caller and worker. Start and Wait block until file_ is cleared. The destructor sets
 * stop_ and joins the thread.
 */
#include "convert/flush_behind.h"

#include <exception>

FlushBehind::~FlushBehind() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FlushBehind::Start(AtomicFile& file) {
  // Waiting first keeps at most one file in hand, so a new pointer never overwrites one still
  // being made durable.
  Wait();
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Work(); });
    } catch (const std::exception&) {
      // No thread to be had: the file is made durable now, as it would be without one.
      MakeAtomicDurable(file);
      return;
    }
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    file_ = &file;
  }
  changed_.notify_all();
}

bool FlushBehind::Done() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return file_ == nullptr;
}

void FlushBehind::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return file_ == nullptr; });
}

void FlushBehind::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || file_ != nullptr; });
    // When stop is requested while a file is still in hand, that file is finished before the loop
    // exits.
    if (file_ == nullptr) return;  // stopped with nothing in hand
    AtomicFile& file = *file_;
    // The lock is released during the slow flush so that Done and the caller's own locking are not
    // blocked behind it.
    lock.unlock();
    MakeAtomicDurable(file);
    lock.lock();
    file_ = nullptr;
    changed_.notify_all();
  }
}
