// Runs one job at a time on a thread of its own while the caller goes on: the
// export makes each finished file durable there while it writes the next, so
// that the disk takes in one file while the next is made, rather than each
// file waiting for the disk in turn.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class JobBehind {
 public:
  JobBehind() = default;
  // Waits for the job in hand: it is never left half done.
  ~JobBehind();
  JobBehind(const JobBehind&) = delete;
  JobBehind& operator=(const JobBehind&) = delete;

  // Runs job once the one before is done; what it touches is the job's until
  // Wait returned. Where no thread can be had, it runs here and now.
  void Start(std::function<void()> job);
  // Whether the job given last is done, without waiting.
  bool Done();
  void Wait();

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;  // in hand, until it is done
  bool stop_ = false;
  std::thread thread_;  // started with the first job
};
