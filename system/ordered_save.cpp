#include "system/ordered_save.h"

#include <new>

bool OrderedSave::Begin(const std::u16string& name) {
  if (!Ok()) return false;
  // Any exception (no memory, say) leaves with the file's temporary.
  current_ = std::make_unique<AtomicFile>();
  currentName_ = name;
  if (BeginAtomic(name, AtomicTarget::ReplaceOrCreate, *current_)) return true;
  // The files before take their names; this one fails after them.
  if (NameAll()) Fail(name, AtomicFailureReason(*current_));
  current_.reset();
  return false;
}

bool OrderedSave::Write(const char* data, size_t size) {
  if (current_ == nullptr || WriteAtomic(*current_, data, size)) return current_ != nullptr;
  if (NameAll()) Fail(currentName_, AtomicFailureReason(*current_));
  current_.reset();
  return false;
}

bool OrderedSave::Finish(std::function<void()> afterDurable) {
  if (current_ == nullptr) return false;
  // The files take their names in order: this one only after those before.
  if (count_ == kDepth && !NameOldest()) return false;
  Behind& behind = behind_[(oldest_ + count_) % kDepth];
  behind.File = std::move(current_);
  behind.Name = std::move(currentName_);
  behind.Id = FileId{};
  behind.OutOfMemory = false;
  ++count_;
  // What may run out of memory comes first: a file counted behind is always on its way to the disk.
  behind.Flusher.Start([&behind, after = std::move(afterDurable)] {
    try {
      if (MakeAtomicDurable(*behind.File)) behind.Id = HandleFileId(behind.File->File);
    } catch (const std::bad_alloc&) {
      behind.OutOfMemory = true;
    }
    if (after) after();
  });
  return true;
}

bool OrderedSave::NameReady() {
  while (count_ > 0 && behind_[oldest_].Flusher.Done()) {
    if (!NameOldest()) return false;
  }
  return true;
}

bool OrderedSave::NameAll() {
  while (count_ > 0) {
    if (!NameOldest()) return false;
  }
  return true;
}

void OrderedSave::Fail(const std::u16string& name, const std::u16string& reason) {
  if (!ok_) return;
  ok_ = false;
  failedFile_ = name;
  reason_ = reason;
}

// Names the oldest file behind once it is durable, and tells of it.
bool OrderedSave::NameOldest() {
  Behind& behind = behind_[oldest_];
  behind.Flusher.Wait();
  const std::unique_ptr<AtomicFile> file = std::move(behind.File);
  oldest_ = (oldest_ + 1) % kDepth;
  --count_;
  if (behind.OutOfMemory) {
    AbandonAtomic(*file);
    Fail(behind.Name, u"not enough memory");
    return false;
  }
  return Name(behind.Name, *file, behind.Id);
}

// Gives a durable file its name and tells of it. A file whose name was taken
// is told of even when what follows failed: it stands there whole.
bool OrderedSave::Name(const std::u16string& name, AtomicFile& file, FileId id) {
  const bool named = NameAtomic(file);
  if (file.Named) {
    // A file that replaced another is looked up by its name: replacing may
    // give it the old file's identity.
    if ((file.Replaces || !id.Known()) && !FileIdOf(name, id)) id = FileId{};
    if (named_) named_(name, id);
  }
  if (!named) Fail(name, AtomicFailureReason(file));
  return named;
}
