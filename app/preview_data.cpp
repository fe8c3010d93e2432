#include "app/preview_data.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "convert/row_format.h"

namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
// A pair being filled starts empty: any number is below its minimum and above its maximum.
constexpr float kEmptyMin = std::numeric_limits<float>::infinity();
constexpr float kEmptyMax = -std::numeric_limits<float>::infinity();

// A cell's number; NaN for a cell that holds none. Spaces around it are
// allowed, as a spreadsheet allows them.
float NumberOf(std::string_view cell) {
  while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
  while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
  if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
  float value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (error != std::errc() || end != cell.data() + cell.size() || !std::isfinite(value)) return kNone;
  return value;
}

MinMax Merge(MinMax a, MinMax b) {
  if (std::isnan(a.Min)) return b;
  if (std::isnan(b.Min)) return a;
  return {std::min(a.Min, b.Min), std::max(a.Max, b.Max)};
}

// Reads the cell that starts at p, up to the next comma or end; p is left at
// that comma or end. Plain decimals ("-12.50") are read here in one pass,
// anything else (an exponent, spaces, a sign "+") by NumberOf.
float TakeCell(const char*& p, const char* end) {
  static constexpr double kTens[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                     1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  const char* const start = p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int count = 0;
  int decimals = -1;
  for (; p < end && *p != ','; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      ++count;
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      count = 99;  // not plain: the general way reads it
    }
  }
  if (count == 0 || count > 18)
    return count == 0 && p == start ? kNone : NumberOf(std::string_view(start, static_cast<size_t>(p - start)));
  const double value = static_cast<double>(digits) / kTens[std::max(decimals, 0)];
  return static_cast<float>(negative ? -value : value);
}

// The pairs of level 0 and the sample, one row at a time.
struct Reader {
  PreviewData& Data;
  std::array<MinMax, kChannelSlots> Open{};  // the pair being filled, per column

  MinMax& OpenOf(int k) { return Open[static_cast<size_t>(k)]; }

  void Take(std::string_view row, int64_t index) {
    const bool sampled = index % Data.SampleStride == 0;
    const char* p = row.data();
    const char* const end = p + row.size();
    while (p < end && *p != ',') ++p;  // the time
    for (int32_t k = 1; k < Data.ColumnCount && p < end; ++k) {
      ++p;  // the comma
      const float v = TakeCell(p, end);
      if (std::isnan(v)) continue;
      MinMax& open = OpenOf(k);
      open.Min = std::min(open.Min, v);
      open.Max = std::max(open.Max, v);
      if (sampled) Data.Channel(k).Sample.push_back(v);
    }
    if ((index + 1) % Data.BaseRows == 0 || index + 1 == Data.Rows) Close();
  }
  // A pair that met no number holds NaN.
  void Close() {
    for (int32_t k = 1; k < Data.ColumnCount; ++k) {
      MinMax& open = OpenOf(k);
      Data.Channel(k).Levels[0].push_back(open.Min <= open.Max ? open : MinMax{kNone, kNone});
      open = {kEmptyMin, kEmptyMax};
    }
  }
};

void BuildLevels(ChannelValues& c) {
  while (c.Levels.back().size() > 1) {
    const std::vector<MinMax>& below = c.Levels.back();
    std::vector<MinMax> level((below.size() + 1) / 2);
    for (size_t i = 0; i < level.size(); ++i) {
      level[i] = 2 * i + 1 < below.size() ? Merge(below[2 * i], below[2 * i + 1]) : below[2 * i];
    }
    c.Levels.push_back(std::move(level));
  }
  const MinMax all = c.Levels.back().empty() ? MinMax{kNone, kNone} : c.Levels.back()[0];
  c.Low = all.Min;
  c.High = all.Max;
  std::sort(c.Sample.begin(), c.Sample.end());
  c.Sample.shrink_to_fit();
}

// Seconds from the first row's time to the last's, as the export counts a
// file's times; -1 when either first cell is no time of day.
double SecondsOf(const RowList& rows) {
  if (rows.empty()) return -1;
  const std::string_view first = rows.Row(0);
  const std::string_view last = rows.Row(rows.size() - 1);
  if (first.substr(0, first.find(',')).find(':') == std::string_view::npos ||
      last.substr(0, last.find(',')).find(':') == std::string_view::npos) {
    return -1;
  }
  return (static_cast<double>(FileStartMsOf(last)) - FileStartMsOf(first)) / 1000.0;
}

}  // namespace

PreviewData BuildPreviewData(const RowList& rows, int32_t columnCount, const std::atomic<bool>& stop) {
  PreviewData data;
  data.Rows = static_cast<int64_t>(rows.size());
  data.ColumnCount = std::clamp(columnCount, 0, kChannelSlots);
  data.BaseRows = static_cast<int64_t>(std::bit_ceil(static_cast<uint64_t>((data.Rows + kMostPairs - 1) / kMostPairs)));
  data.BaseRows = std::max<int64_t>(data.BaseRows, 1);
  data.SampleStride = std::max<int64_t>((data.Rows + kMostSamples - 1) / kMostSamples, 1);
  data.Seconds = SecondsOf(rows);
  for (int32_t k = 1; k < data.ColumnCount; ++k) {
    data.Channel(k).Levels.emplace_back().reserve(static_cast<size_t>(data.Rows / data.BaseRows + 1));
    data.Channel(k).Sample.reserve(static_cast<size_t>(data.Rows / data.SampleStride + 1));
  }
  Reader reader{data};
  reader.Open.fill({kEmptyMin, kEmptyMax});
  for (int64_t i = 0; i < data.Rows; ++i) {
    if ((i & 0xFFFF) == 0 && stop.load(std::memory_order_relaxed)) return data;
    reader.Take(rows.Row(static_cast<size_t>(i)), i);
  }
  for (int32_t k = 1; k < data.ColumnCount; ++k) BuildLevels(data.Channel(k));
  data.Complete = true;
  return data;
}

std::vector<MinMax> Envelope(const PreviewData& data, int k, int width) {
  std::vector<MinMax> columns(static_cast<size_t>(std::max(width, 0)), MinMax{kNone, kNone});
  if (k < 1 || k >= data.ColumnCount || width <= 0 || data.Channel(k).Levels.empty()) return columns;
  const std::vector<std::vector<MinMax>>& levels = data.Channel(k).Levels;
  // The coarsest level that still has a pair for every column.
  size_t level = 0;
  while (level + 1 < levels.size() && levels[level + 1].size() >= static_cast<size_t>(width)) ++level;
  const std::vector<MinMax>& pairs = levels[level];
  const auto rows = static_cast<uint64_t>(data.Rows);
  const uint64_t perPair = static_cast<uint64_t>(data.BaseRows) << level;
  // Every pair that holds a row of the column's share: a pair across two
  // columns counts for both, so no value is ever left out.
  for (size_t x = 0; x < columns.size(); ++x) {
    const uint64_t firstRow = x * rows / columns.size();
    const uint64_t endRow = std::max((x + 1) * rows / columns.size(), firstRow + 1);
    const uint64_t endPair = std::min<uint64_t>((endRow + perPair - 1) / perPair, pairs.size());
    for (uint64_t i = firstRow / perPair; i < endPair; ++i) columns[x] = Merge(columns[x], pairs[i]);
  }
  return columns;
}

OutsideShares SharesOutside(const ChannelValues& channel, double min, double max) {
  const std::vector<float>& s = channel.Sample;
  if (s.empty()) return {};
  const auto below = std::lower_bound(s.begin(), s.end(), min, [](float v, double m) { return v < m; }) - s.begin();
  const auto above = s.end() - std::upper_bound(s.begin(), s.end(), max, [](double m, float v) { return m < v; });
  const auto total = static_cast<double>(s.size());
  return {static_cast<double>(below) / total, static_cast<double>(above) / total};
}

size_t PreviewBytes(const PreviewData& data) {
  size_t bytes = 0;
  for (const ChannelValues& c : data.Channels) {
    for (const std::vector<MinMax>& level : c.Levels) bytes += level.capacity() * sizeof(MinMax);
    bytes += c.Sample.capacity() * sizeof(float);
  }
  return bytes;
}
