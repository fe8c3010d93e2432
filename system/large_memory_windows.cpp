#include <windows.h>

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

void PrepareLargeMemory(void* /*block*/, size_t /*bytes*/) {}
