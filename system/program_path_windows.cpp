#include "system/wide_path_windows.h"
#include "system/program_path.h"

std::u16string ProgramPath() {
  // Any length: the buffer grows until the whole path fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return TextOf(path);
    }
    path.resize(path.size() * 2);
  }
}
