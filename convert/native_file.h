// What the platform files keep of an open file and of a name: a descriptor
// and bytes on Linux, a handle and UTF-16 on Windows.
#pragma once

#include <string>

#ifdef _WIN32
using NativeName = std::wstring;
struct NativeHandle {
  void* value = nullptr;
  bool Open() const { return value != nullptr; }
};
#else
using NativeName = std::string;
struct NativeHandle {
  int value = -1;
  bool Open() const { return value >= 0; }
};
#endif
