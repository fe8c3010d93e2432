#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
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

void DiscardLargeMemory(void* part, size_t bytes) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<uintptr_t>(part);
  const uintptr_t first = (from + page - 1) / page * page;
  const uintptr_t end = (from + bytes) / page * page;
  // Only advice: what cannot be given back stays as it is.
  if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}
