#include <windows.h>

#include <cstdint>
#include <cstring>

#include "system/large_memory.h"

void* AcquireLargeMemory(size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void* GrowLargeMemory(void* block, size_t oldBytes, size_t newBytes) {
  void* grown = AcquireLargeMemory(newBytes);
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, block, oldBytes);
  ReleaseLargeMemory(block, oldBytes);
  return grown;
}

void ReleaseLargeMemory(void* block, size_t /*bytes*/) { VirtualFree(block, 0, MEM_RELEASE); }

// Locking a page makes the system clear it and map it; unlocking leaves it in
// place. Small pieces, as a process may lock no more than its smallest
// working set; a piece that cannot be locked is cleared when it is written.
void PrepareLargeMemory(void* block, size_t bytes) {
  constexpr size_t kPiece = size_t{1} << 16;
  auto* const start = static_cast<char*>(block);
  for (size_t offset = 0; offset < bytes; offset += kPiece) {
    const size_t size = bytes - offset < kPiece ? bytes - offset : kPiece;
    if (VirtualLock(start + offset, size) != 0) VirtualUnlock(start + offset, size);
  }
}

// Reset pages stay the program's to use; the system takes their memory back.
void DiscardLargeMemory(void* part, size_t bytes) {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  const uintptr_t page = info.dwPageSize;
  const auto from = reinterpret_cast<uintptr_t>(part);
  const uintptr_t first = (from + page - 1) / page * page;
  const uintptr_t end = (from + bytes) / page * page;
  if (first >= end) return;
  // Only advice, on memory already the program's: nothing is allocated, and a refusal changes nothing.
  void* const reset = VirtualAlloc(reinterpret_cast<void*>(first), end - first, MEM_RESET, PAGE_READWRITE);
  static_cast<void>(reset);
}
