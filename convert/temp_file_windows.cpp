/*
 * Creates, tracks and removes temporary files on Windows under the same four calls as the POSIX
 * build, with UTF-16 names. The names held now sit in four std::wstring slots behind one mutex, so
 * a console interruption handled on another thread reads them safely. CreateTemporary fills a
 * slot, ForgetTemporary empties it, and RemoveTemporariesNow deletes whatever remains.
 * RemoveStaleTemporaries deletes files whose owning process has ended, and the mode argument is
 * ignored.
 */
#include <atomic>
#include <mutex>

#include "convert/temp_file.h"
#include "convert/temp_name.h"
#include "convert/wide_path_windows.h"

namespace {

// The temporaries this process holds now; a console interruption removes them
// from its own thread.
constexpr int kSlots = 4;
std::mutex g_mutex;
std::wstring g_names[kSlots];
std::atomic<unsigned> g_counter{0};

bool ProcessGone(unsigned long pid) {
  if (pid == 0) return false;
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // A failed open counts as gone only for ERROR_INVALID_PARAMETER, which means no such id; access
  // denied and other failures count as alive, as does the STILL_ACTIVE exit code.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

}  // namespace

NativeHandle CreateTemporary(const NativeName& folder, unsigned, NativeName& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + TemporaryName<wchar_t>(GetCurrentProcessId(), g_counter.fetch_add(1));
    // Not hidden: a new file keeps its temporary's attributes when it takes its name.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_NEW makes the call fail when the name already exists. Share mode 0 keeps others from
    // opening the file while this handle is held.
    if (file != INVALID_HANDLE_VALUE) {
      const std::lock_guard<std::mutex> lock(g_mutex);
      // The first empty slot takes the name; with all four full it goes unrecorded.
      for (std::wstring& slot : g_names) {
        if (slot.empty()) {
          slot = name;
          break;
        }
      }
      return NativeHandle{file};
    }
    // Only the two "already exists" errors try the next counter value.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  name.clear();
  return {};
}

void ForgetTemporary(const NativeName& name) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  for (std::wstring& slot : g_names) {
    if (slot == name) slot.clear();
  }
}

void RemoveStaleTemporaries(const NativeName& folder) {
  WIN32_FIND_DATAW found {};
  // Names are appended directly to folder, so folder is expected to be empty or to end with a
  // separator.
  const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring_view name(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    if (ProcessGone(TemporaryOwner(name))) DeleteFileW((folder + std::wstring(name)).c_str());
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
}

void RemoveTemporariesNow() {
  // Waits for the mutex if another thread holds it.
  const std::lock_guard<std::mutex> lock(g_mutex);
  for (const std::wstring& slot : g_names) {
    if (!slot.empty()) DeleteFileW(slot.c_str());
  }
}
