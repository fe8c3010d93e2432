// The names of our temporaries, ".quarn2dif-SPACE-PID-START-N.tmp", in the
// system's own characters: bytes on Linux, UTF-16 on Windows. SPACE says which
// machine and process space made the file (a folder may be shared with other
// machines), PID and START which process: a process number alone can belong
// to another process there, or to a later one here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TemporaryOwner {
  uint32_t MachineSpace = 0;  // a hash of the machine's and the process space's identity
  uint64_t Pid = 0;
  uint64_t Start = 0;  // when the process started, in the system's own units
};

namespace temp_name {

template <typename C>
std::basic_string<C> Widen(std::string_view ascii) {
  return std::basic_string<C>(ascii.begin(), ascii.end());
}

// Reads decimal digits (or hexadecimal ones) from text at pos up to the next "-"
// or the end.
template <typename C>
bool TakeNumber(std::basic_string_view<C> text, size_t& pos, uint64_t& value, bool hex = false) {
  const size_t start = pos;
  value = 0;
  for (; pos < text.size() && pos - start < 20; ++pos) {
    const C c = text[pos];
    if (c >= C('0') && c <= C('9')) {
      value = value * (hex ? 16 : 10) + static_cast<uint64_t>(c - C('0'));
    } else if (hex && c >= C('a') && c <= C('f')) {
      value = value * 16 + static_cast<uint64_t>(c - C('a') + 10);
    } else {
      break;
    }
  }
  return pos > start && (pos == text.size() || text[pos] == C('-'));
}

}  // namespace temp_name

inline uint32_t SpaceHash(std::string_view identity) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : identity) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

template <typename C>
std::basic_string<C> TemporaryName(const TemporaryOwner& owner, unsigned number) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string space(8, '0');
  for (size_t i = 0; i < 8; ++i) space[7 - i] = kHex[(owner.MachineSpace >> (4 * i)) & 15];
  return temp_name::Widen<C>(".quarn2dif-" + space + "-" + std::to_string(owner.Pid) + "-" +
                             std::to_string(owner.Start) + "-" + std::to_string(number) + ".tmp");
}

// Whether name is one of our temporaries; who made it.
template <typename C>
bool ParseTemporaryName(std::basic_string_view<C> name, TemporaryOwner& owner) {
  const std::basic_string<C> prefix = temp_name::Widen<C>(".quarn2dif-");
  const std::basic_string<C> suffix = temp_name::Widen<C>(".tmp");
  if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - suffix.size()) != suffix) {
    return false;
  }
  const std::basic_string_view<C> middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  size_t pos = 0;
  uint64_t space = 0;
  uint64_t number = 0;
  if (middle.size() < 8 || !temp_name::TakeNumber(middle, pos, space, true) || pos != 8) return false;
  for (uint64_t* field : {&owner.Pid, &owner.Start, &number}) {
    if (pos >= middle.size() || middle[pos] != C('-')) return false;
    ++pos;
    if (!temp_name::TakeNumber(middle, pos, *field)) return false;
  }
  owner.MachineSpace = static_cast<uint32_t>(space);
  return pos == middle.size();
}

// A temporary of another machine or process space is left alone: nothing here
// can tell whether its export still runs. Only one untouched for a day is taken
// for left behind.
inline constexpr int64_t kForeignTemporaryAgeSeconds = int64_t{24} * 60 * 60;

// What this system can tell of the process that made a temporary here.
enum class Maker : uint8_t {
  Running,  // it runs, or whether it does cannot be told (another user's, hidden)
  Ended,    // no such process, or another one under its number
  NotHere,  // its number cannot be a process of this system: as another machine's
};

// Certainly left behind: made in this machine's process space by a process
// that has ended; made elsewhere, untouched for a day. A process of ours that
// still runs keeps its temporary however old it is. makerHere is asked only
// for this machine's temporaries.
template <typename MakerHere>
bool LeftBehind(const TemporaryOwner& owner, const TemporaryOwner& self, int64_t ageSeconds, MakerHere makerHere) {
  if (self.MachineSpace != 0 && owner.MachineSpace == self.MachineSpace) {
    const Maker maker = makerHere();
    if (maker != Maker::NotHere) return maker == Maker::Ended;
  }
  return ageSeconds > kForeignTemporaryAgeSeconds;
}
