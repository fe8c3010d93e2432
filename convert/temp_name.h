// The names of our temporaries, ".quarn2dif-PID-N.tmp", in the system's own
// characters: bytes on Linux, UTF-16 on Windows. Earlier versions named them
// ".NAME.dif.part-PID-N" and ".NAME.ini.tmp-PID-N"; those are ours too.
#pragma once

#include <string>
#include <string_view>

namespace temp_name {

template <typename C>
std::basic_string<C> Widen(std::string_view ascii) {
  return std::basic_string<C>(ascii.begin(), ascii.end());
}

// Reads digits from text at pos; false when there are none.
template <typename C>
bool TakeNumber(std::basic_string_view<C> text, size_t& pos, unsigned long& value) {
  const size_t start = pos;
  value = 0;
  while (pos < text.size() && text[pos] >= C('0') && text[pos] <= C('9') && pos - start < 12) {
    value = value * 10 + static_cast<unsigned long>(text[pos] - C('0'));
    ++pos;
  }
  return pos > start;
}

// "-PID-N" at the end of name, from pos.
template <typename C>
bool EndsInPidAndNumber(std::basic_string_view<C> name, size_t pos, unsigned long& pid) {
  unsigned long number = 0;
  if (pos >= name.size() || name[pos] != C('-')) return false;
  ++pos;
  if (!TakeNumber(name, pos, pid) || pos >= name.size() || name[pos] != C('-')) return false;
  ++pos;
  return TakeNumber(name, pos, number) && pos == name.size();
}

}  // namespace temp_name

template <typename C>
std::basic_string<C> TemporaryName(unsigned long pid, unsigned number) {
  return temp_name::Widen<C>(".quarn2dif-" + std::to_string(pid) + "-" + std::to_string(number) + ".tmp");
}

// The process that made a temporary of ours, or 0 when name is none of ours.
template <typename C>
unsigned long TemporaryOwner(std::basic_string_view<C> name) {
  using View = std::basic_string_view<C>;
  const std::basic_string<C> prefix = temp_name::Widen<C>(".quarn2dif");
  const std::basic_string<C> suffix = temp_name::Widen<C>(".tmp");
  unsigned long pid = 0;
  if (name.size() > prefix.size() + suffix.size() && name.substr(0, prefix.size()) == View(prefix) &&
      name.substr(name.size() - suffix.size()) == View(suffix)) {
    const View middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return temp_name::EndsInPidAndNumber(middle, 0, pid) ? pid : 0;
  }
  if (name.empty() || name[0] != C('.')) return 0;
  for (const std::string_view marker : {std::string_view(".dif.part"), std::string_view(".ini.tmp")}) {
    const std::basic_string<C> wide = temp_name::Widen<C>(marker);
    const size_t at = name.rfind(View(wide));
    if (at != View::npos && at > 1 && temp_name::EndsInPidAndNumber(name, at + wide.size(), pid)) return pid;
  }
  return 0;
}
