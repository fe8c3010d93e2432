// Writing a file so that a failure never destroys data: the bytes go to a
// temporary beside the final name, which takes that name only once
// everything was written, made durable and closed without error. The export
// and the settings save both write through it. One implementation per
// platform.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "system/native_file.h"

struct AtomicFile;
// Removes the temporary of a file that is given up; nothing when there is none.
void AbandonAtomic(AtomicFile& file);

struct AtomicFile {
  AtomicFile() = default;
  // A file neither committed nor abandoned, when an exception passes, takes
  // its temporary with it.
  ~AtomicFile() { AbandonAtomic(*this); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  FileHandle File;
  NativeName FinalName;  // as the caller gave it
  // Where the system has folder handles (Linux): the folder the file takes
  // its name in, opened once when it began, and the name within it. Every
  // later step acts in that folder, so what was checked is what is written.
  FileHandle Folder;
  NativeName Leaf;
  NativeName TempName;    // within Folder where there is one, else whole
  bool Replaces = false;  // a file of the final name stood there when it began
  bool Named = false;     // the whole file has its final name
  int Error = 0;          // the first failure's system error number; 0 while all is well
  std::u16string Reason;  // a failure that is no system error
};

// What may stand at the final name.
enum class AtomicTarget {
  ReplaceOrCreate,  // an old regular file the user may write is replaced, keeping its permissions
  CreateOnly,       // only where nothing stands, now or when the file takes its name
};

// Begins a new file (file is a new AtomicFile) at finalName, the system's
// own name. False when it cannot be written there: something that is no
// regular file stands there, an old file the user may not write (or any,
// for CreateOnly), or no temporary can be made beside it. A new file takes
// its name only where still nothing stands.
// A symbolic link is written through to what it leads to, never replaced by
// a file, and only where the kernel's protected_symlinks would follow it for
// anyone: root owns the link, or the link's owner owns what it leads to (or,
// where that is missing, is this process's user). Any other link is refused,
// and so is one whose path leads through a further link on its way to the
// folder (that folder could be swapped for a link after the check). On
// Windows a symbolic link or junction (a reparse point) is refused.
bool BeginAtomic(const NativeName& finalName, AtomicTarget target, AtomicFile& file);
// The same for a path given as a text.
bool BeginAtomic(std::u16string_view finalPath, AtomicTarget target, AtomicFile& file);
// False once anything failed; later writes are skipped.
bool WriteAtomic(AtomicFile& file, const char* data, size_t size);
// Makes the temporary durable, closes it and gives it the final name (its
// folder made durable after); on any failure before the name is taken the
// temporary is removed and a file of the final name keeps its old content. A
// folder that cannot be made durable fails too: the new file then has its
// name, but a power cut may still take it back to the old one.
bool CommitAtomic(AtomicFile& file);
// CommitAtomic in its two steps, for a caller that writes the next file while
// this one reaches the disk: the first may run on another thread, while
// nothing else touches the file; the second then closes and names it.
bool MakeAtomicDurable(AtomicFile& file);
bool NameAtomic(AtomicFile& file);
// The whole save of a small file: stale temporaries tidied, the file begun,
// check (given the name it will take) answering "" to go on or why not,
// bytes written, beforeName run, the file committed. False with why.
bool SaveWhole(const NativeName& name, AtomicTarget target, std::string_view bytes, std::u16string& why,
               const std::function<std::u16string(const AtomicFile&)>& check = {},
               const std::function<void()>& beforeName = {});
// The system's words for the failure; for a file that has its name though
// its folder could not be made durable, after these words.
inline constexpr std::u16string_view kNamedNotDurable =
    u"written, but a power cut may undo it: its folder could not be made durable: ";
std::u16string AtomicFailureReason(const AtomicFile& file);
// Removes what killed runs left in the folder of path.
void TidyFolderOf(std::u16string_view path);

// What each system gives the atomic file (the platform files): one write,
// the contents made durable, the final name given to the temporary
// (replacing, or only where none stands), the temporary removed, the folder
// made durable, and the system's error of the last call.
namespace atomic_file {
bool WriteSome(FileHandle& file, const char* data, size_t size, size_t& written);
bool MakeDurable(FileHandle& file);
// The temporary, about to be closed and named, is no longer removed with
// its handle (Windows, where a process that dies takes its temporaries so).
bool KeepTemporary(FileHandle& file);
bool TakeFinalName(const AtomicFile& file);
void RemoveTemporaryOf(const AtomicFile& file);
bool MakeFolderDurable(const AtomicFile& file);
void RecordFailure(AtomicFile& file);
std::u16string ErrorWords(int error);
}  // namespace atomic_file
