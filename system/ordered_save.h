// A run of files saved in order, as an export of several files is: each is
// written whole, made durable on a thread of its own while the next one is
// written, then identified and named in the order begun. The first failure
// gives the run up: the file being written and every file not yet named go
// with their temporaries; the files named stay.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "system/atomic_file.h"
#include "system/file_id.h"
#include "system/job_behind.h"

class OrderedSave {
 public:
  // Told of each file as it takes its name, with its identity where known.
  using NamedCallback = std::function<void(const std::u16string& name, FileId id)>;
  explicit OrderedSave(NamedCallback named) : named_(std::move(named)) {}
  // Gives up whatever was not named.
  ~OrderedSave() = default;
  OrderedSave(const OrderedSave&) = delete;
  OrderedSave& operator=(const OrderedSave&) = delete;

  // Begins the next file at name; false when the run has failed.
  bool Begin(const std::u16string& name);
  // Writes into the file begun; false once anything failed.
  bool Write(const char* data, size_t size);
  // The file begun is whole: it goes to the disk behind the next, and
  // afterDurable then runs on that thread. The oldest file behind is named
  // first where as many are behind as the disk takes at once. False on failure.
  bool Finish(std::function<void()> afterDurable = {});
  // Names the files behind that are already durable, without waiting.
  bool NameReady();
  // Waits for every file behind and names each, in order.
  bool NameAll();
  // Ends the run with a failure of the caller's (stopped, refused, out of
  // memory) at name, unless one came before: the first is the one reported.
  void Fail(const std::u16string& name, const std::u16string& reason);

  bool Ok() const { return ok_; }
  const std::u16string& FailedFile() const { return failedFile_; }
  const std::u16string& Reason() const { return reason_; }

 private:
  // A file written already, reaching the disk while the next ones are
  // written. Its file outlives the thread that flushes it.
  struct Behind {
    std::unique_ptr<AtomicFile> File;
    std::u16string Name;
    FileId Id;                 // learned while it is still open
    bool OutOfMemory = false;  // while it was made durable
    JobBehind Flusher;
  };
  // Two: the disk takes in two files at once faster than one after the other.
  static constexpr size_t kDepth = 2;

  bool NameOldest();
  bool Name(const std::u16string& name, AtomicFile& file, FileId id);

  NamedCallback named_;
  std::array<Behind, kDepth> behind_;
  size_t oldest_ = 0;
  size_t count_ = 0;
  std::unique_ptr<AtomicFile> current_;  // begun, not finished
  std::u16string currentName_;
  bool ok_ = true;
  std::u16string failedFile_;
  std::u16string reason_;
};
