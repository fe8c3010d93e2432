// What the platform files keep of an open file and of a name: a descriptor
// and bytes on Linux, a handle and UTF-16 on Windows.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#ifdef _WIN32
using NativeName = std::wstring;
struct NativeHandle {
  void* Value = nullptr;
  bool Open() const { return Value != nullptr; }
};
#else
using NativeName = std::string;
struct NativeHandle {
  int Value = -1;
  bool Open() const { return Value >= 0; }
};
#endif

// The system's name for a path given as a text.
NativeName NativeNameOf(std::u16string_view path);

// The folder of a name, with its separator at the end; "" for a bare name.
inline NativeName FolderOfName(const NativeName& name) {
#ifdef _WIN32
  const size_t slash = name.find_last_of(L"\\/");
#else
  const size_t slash = name.rfind('/');
#endif
  return slash == NativeName::npos ? NativeName() : name.substr(0, slash + 1);
}

// An open file of the system's, closed when its owner goes: no path, an
// exception included, leaves a descriptor or a handle behind.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(NativeHandle handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(FileHandle&& other) noexcept : handle_(std::exchange(other.handle_, NativeHandle{})) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, NativeHandle{});
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool Open() const { return handle_.Open(); }
  auto Native() const { return handle_.Value; }
  // Closes it now; false when the system reported an error, which for a file
  // just written means its bytes may not have arrived. Closed already: true.
  bool Close();

 private:
  NativeHandle handle_;
};
