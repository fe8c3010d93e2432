// Eight bytes at a time: finding bytes of interest in a 64-bit word, for the
// log reader and the row formatter. Little-endian machines only; callers
// fall back to one byte at a time elsewhere.
#pragma once

#include <cstdint>

namespace byte_words {

inline constexpr uint64_t kOnes = 0x0101010101010101ull;
inline constexpr uint64_t kHighs = 0x8080808080808080ull;

// Every byte of the word set to c.
constexpr uint64_t Repeated(unsigned char c) { return kOnes * c; }

}  // namespace byte_words

// The high bit of every byte of word that equals the byte in pattern (all
// bytes alike), exactly: no borrow crosses from one byte to the next.
inline uint64_t BytesEqual(uint64_t word, uint64_t pattern) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t v = word ^ pattern;
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// The high bit of every byte of word that is a zero, a line end or no ASCII
// character; only the lowest such byte is certain (a borrow may flag bytes
// above it too), which is all a scan for the next one needs, and cheaper.
inline uint64_t SpecialBytes(uint64_t word) {
  using namespace byte_words;
  const auto zeroIn = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  return (word & kHighs) | zeroIn(word) | zeroIn(word ^ Repeated('\n')) | zeroIn(word ^ Repeated('\r'));
}
