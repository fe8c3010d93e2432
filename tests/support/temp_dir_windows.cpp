/*
 * Windows versions of the scratch folder and file queries, turning the tests' UTF-8 paths into the
 * wide strings the W calls take.
 */
#include <windows.h>

#include <stdexcept>
#include <string>

#include "system/utf.h"
#include "support/temp_dir.h"

namespace {

std::wstring Wide(const std::string& utf8) {
  const std::u16string text = Utf8ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}

}  // namespace

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0) throw std::runtime_error("no temporary folder");
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::wstring name = std::wstring(base, n) + L"quarn2dif-test-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(GetTickCount() + attempt);
    if (CreateDirectoryW(name.c_str(), nullptr) != 0) {
      const std::u16string text(name.begin(), name.end());
      path_ = Utf16ToUtf8(text);
      while (!path_.empty() && path_.back() == '\\') path_.pop_back();
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
}

bool FileExists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

unsigned long long FreeBytes(const std::string& folder) {
  ULARGE_INTEGER free{};
  // Gives the bytes free to the calling user, or 0 on failure.
  return GetDiskFreeSpaceExW(Wide(folder).c_str(), &free, nullptr, nullptr) != 0 ? free.QuadPart : 0;
}
