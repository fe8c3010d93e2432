// What the preview draws from: each data column's values read once from the
// rows, kept as a pyramid of minimum/maximum pairs (each level halves the one
// below) and a sorted sample, so that any width and any range is drawn
// without reading the rows again.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "convert/channel_table.h"
#include "convert/log_rows.h"

// The least and the greatest value of a stretch of rows; both NaN where no
// cell of it holds a number.
struct MinMax {
  float Min;
  float Max;
};

struct ChannelValues {
  std::vector<std::vector<MinMax>> Levels;  // Levels[0]: one pair per BaseRows rows
  std::vector<float> Sample;                // sorted: every number, or every SampleStride-th row's
  float Low = 0;                            // the data's own range: NaN when no cell is a number
  float High = 0;
};

struct PreviewData {
  int64_t Rows = 0;
  int64_t BaseRows = 1;  // rows per pair of level 0: a power of two
  int64_t SampleStride = 1;
  int32_t ColumnCount = 0;
  double Seconds = -1;  // from the first row to the last, as the export counts; -1 when the first cells are no times
  std::array<ChannelValues, kChannelSlots> Channels;  // [k] for data column k; [0] unused
  bool Complete = false;                              // false when it was given up

  ChannelValues& Channel(int k) { return Channels[static_cast<size_t>(k)]; }
  const ChannelValues& Channel(int k) const { return Channels[static_cast<size_t>(k)]; }
};

// At most this many pairs in level 0 and values in a sample, whatever the
// log's length: the preview's memory stays a small share of the log's.
inline constexpr int64_t kMostPairs = 16384;
inline constexpr int64_t kMostSamples = 16384;

// Reads every data column of rows once; gives up (Complete false) as soon as
// stop is set.
PreviewData BuildPreviewData(const RowList& rows, int32_t columnCount, const std::atomic<bool>& stop);

// Channel k's minimum and maximum under each of width columns, each column
// covering an equal share of the rows, from the level nearest to width.
std::vector<MinMax> Envelope(const PreviewData& data, int k, int width);

// The shares of channel k's numbers below min and above max, from 0 to 1.
struct OutsideShares {
  double Below = 0;
  double Above = 0;
};
OutsideShares SharesOutside(const ChannelValues& channel, double min, double max);

// The bytes the pyramids and samples take.
size_t PreviewBytes(const PreviewData& data);
