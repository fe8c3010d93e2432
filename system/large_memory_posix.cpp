#include <sys/mman.h>

#include <cstring>

#include "system/large_memory.h"

// No MADV_HUGEPAGE: on first touch the kernel may then compact memory to find
// large pages, which made clearing a log's 56 MiB five times slower here.
void* AcquireLargeMemory(size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  return block;
}

void* GrowLargeMemory(void* block, size_t oldBytes, size_t newBytes) {
#ifdef MREMAP_MAYMOVE
  void* grown = mremap(block, oldBytes, newBytes, MREMAP_MAYMOVE);
  if (grown == MAP_FAILED) return nullptr;
  return grown;
#else
  void* grown = AcquireLargeMemory(newBytes);
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, block, oldBytes);
  ReleaseLargeMemory(block, oldBytes);
  return grown;
#endif
}

void ReleaseLargeMemory(void* block, size_t bytes) { munmap(block, bytes); }

void PrepareLargeMemory([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  madvise(block, bytes, MADV_POPULATE_WRITE);
#endif
}
