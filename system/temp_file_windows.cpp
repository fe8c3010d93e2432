#include <windows.h>

#include <atomic>
#include <mutex>

#include "system/system_calls_windows.h"
#include "system/temp_file.h"
#include "system/utf.h"
#include "system/wide_path_windows.h"

namespace {

// The temporaries this process holds now, with their handles; a console
// interruption removes them from its own thread.
constexpr int kSlots = 16;
struct Slot {
  std::wstring Name;
  HANDLE File = nullptr;
};
std::mutex g_mutex;
Slot g_slots[kSlots];
bool g_ending = false;  // the cleanup has begun
std::atomic<unsigned> g_counter{0};

uint64_t CreationOf(HANDLE process) {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  if (GetProcessTimes(process, &created, &exited, &kernel, &user) == 0) return 0;
  return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The machine's identity: the one Windows gives each installation.
std::string MachineIdentity() {
  const std::wstring guid = sys::MachineText(L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid");
  return Utf16ToUtf8(TextOf(guid.c_str()));
}

// Seconds since written; 0 for a time still to come.
int64_t AgeOf(const FILETIME& written) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return ticks(now) > ticks(written) ? static_cast<int64_t>((ticks(now) - ticks(written)) / 10'000'000u) : 0;
}

}  // namespace

// A process of ours that we cannot ask about runs, as far as we can tell.
Maker MakerOf(const TemporaryOwner& owner) {
  if (owner.Pid > 0xFFFFFFFFu) return Maker::NotHere;
  const HANDLE process = sys::OpenProcess(static_cast<DWORD>(owner.Pid));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER ? Maker::Ended : Maker::Running;
  const FileHandle owned(NativeHandle{process});
  DWORD code = 0;
  const bool ended =
      (GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE) || CreationOf(process) != owner.Start;
  return ended ? Maker::Ended : Maker::Running;
}

TemporaryOwner ThisProcessOwner() {
  static const TemporaryOwner owner = [] {
    TemporaryOwner o;
    o.Pid = GetCurrentProcessId();
    o.Start = CreationOf(GetCurrentProcess());
    const std::string machine = MachineIdentity();
    if (!machine.empty() && o.Start != 0) o.MachineSpace = SpaceHash(machine);
    return o;
  }();
  return owner;
}

NativeHandle CreateTemporary(const FileHandle& /*folder*/, const NativeName& folder, unsigned /*mode*/,
                             NativeName& name) {
  const TemporaryOwner self = ThisProcessOwner();
  // Made and remembered while the cleanup waits; once it has begun, none is made.
  const std::lock_guard<std::mutex> lock(g_mutex);
  if (g_ending) {
    SetLastError(ERROR_OPERATION_ABORTED);
    name.clear();
    return {};
  }
  Slot* free = nullptr;
  for (Slot& slot : g_slots) {
    if (free == nullptr && slot.Name.empty()) free = &slot;
  }
  if (free == nullptr) {
    // Not remembered, it could not be removed at an interruption: not written either.
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    name.clear();
    return {};
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + TemporaryName<wchar_t>(self, g_counter.fetch_add(1));
    // Not hidden: a new file keeps its temporary's attributes when it takes
    // its name. DELETE lets an interruption remove it through this handle.
    const HANDLE file = sys::CreateFile(name.c_str(), GENERIC_WRITE | DELETE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (file != INVALID_HANDLE_VALUE) {
      // Removed with its handle until it is named: a process that ends in
      // any way (the console closed, a shutdown, killed) takes it along.
      if (sys::SetDeleteOnClose(file, true) == 0) {
        const DWORD error = GetLastError();
        sys::CloseHandle(file);
        sys::DeleteFile(name.c_str());
        SetLastError(error);
        break;
      }
      *free = Slot{name, file};
      return NativeHandle{file};
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  name.clear();
  return {};
}

void ForgetTemporaryHandle(const NativeName& name) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  for (Slot& slot : g_slots) {
    if (slot.Name == name) slot.File = nullptr;
  }
}

void ForgetTemporary(const NativeName& name) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  for (Slot& slot : g_slots) {
    if (slot.Name == name) slot = Slot{};
  }
}

void ListFolderEntries(const NativeName& folder, const std::function<void(const FolderEntry&)>& each) {
  sys::ListFolder((folder + L"*").c_str(), [&folder, &each](const WIN32_FIND_DATAW& found) {
    const bool plain = (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    const std::wstring path = folder + found.cFileName;
    each(FolderEntry{found.cFileName, [plain, &found] { return plain ? AgeOf(found.ftLastWriteTime) : -1; },
                     [&path] { sys::DeleteFile(path.c_str()); }});
  });
}

void RemoveTemporariesNow() {
  const std::lock_guard<std::mutex> lock(g_mutex);
  g_ending = true;
  for (Slot& slot : g_slots) {
    if (slot.Name.empty()) continue;
    // The file is held without sharing: only its own handle can delete it.
    if (slot.File != nullptr) {
      sys::SetDeleteOnClose(slot.File, true);
      sys::CloseHandle(slot.File);
      slot.File = nullptr;
    }
    sys::DeleteFile(slot.Name.c_str());
  }
}
