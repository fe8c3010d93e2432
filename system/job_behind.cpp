/*
 * One worker thread, made with the first job, runs each job handed over through job_; mutex_
 * guards job_ and stop_, and changed_ wakes both the worker and anyone waiting for a job to end.
 */
#include "system/job_behind.h"

#include <exception>
#include <utility>

JobBehind::~JobBehind() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // The worker ends only with job_ empty, so a job in hand still runs before the join returns.
  if (thread_.joinable()) thread_.join();
}

void JobBehind::Start(std::function<void()> job) {
  Wait();
  if (!thread_.joinable()) {
    try {
      // Started once and kept for every later job.
      thread_ = std::thread([this] { Work(); });
    } catch (const std::exception&) {
      // No thread (or no memory for one) to be had.
      job();
      return;
    }
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
  }
  changed_.notify_all();
}

bool JobBehind::Done() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return !job_;
}

void JobBehind::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !job_; });
}

void JobBehind::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || job_; });
    if (!job_) return;  // stopped with nothing in hand
    lock.unlock();
    // Run unlocked so that Done and Wait are not held up by the job.
    job_();
    lock.lock();
    job_ = nullptr;
    changed_.notify_all();
  }
}
