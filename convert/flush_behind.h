// Makes a finished file durable on a thread of its own while the caller
// writes the next one: the disk takes in one file while the next is made,
// rather than each file waiting for the disk in turn. One file at a time.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "system/atomic_file.h"

class FlushBehind {
 public:
  FlushBehind() = default;
  // Waits for the file in hand: it is never left half made durable.
  ~FlushBehind();
  FlushBehind(const FlushBehind&) = delete;
  FlushBehind& operator=(const FlushBehind&) = delete;

  // Begins making file durable (MakeAtomicDurable); the caller leaves it
  // alone until Wait returned. Without a thread of its own it is done here.
  void Start(AtomicFile& file);
  // Whether the file given last is done with, without waiting.
  bool Done();
  void Wait();

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  AtomicFile* file_ = nullptr;  // in hand, until it is done with
  bool stop_ = false;
  std::thread thread_;  // started with the first file
};
