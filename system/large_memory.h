// Memory for the large arrays that hold a whole log. It comes straight from
// the system, in large pages where the system offers them, and grows in place
// where it can: a log of millions of lines then costs few page faults and no
// copy while it grows. One implementation per platform.
#pragma once

#include <cstddef>

// Null when the memory cannot be had.
void* AcquireLargeMemory(size_t bytes);
// Keeps the first oldBytes; may move the block. Null when it cannot grow;
// the old block is then still valid.
void* GrowLargeMemory(void* block, size_t oldBytes, size_t newBytes);
void ReleaseLargeMemory(void* block, size_t bytes);
// Has the system clear the pages of a block before they are first written,
// so that this can run on another core while the block is being filled. It
// changes no byte; a block already in use, or gone meanwhile, is no harm.
void PrepareLargeMemory(void* block, size_t bytes);
// Gives the whole pages inside a part of a block whose bytes are no longer
// needed back to the system; the block stays usable, and a later read of
// that part finds zeros or the old bytes, never a fault.
void DiscardLargeMemory(void* part, size_t bytes);
