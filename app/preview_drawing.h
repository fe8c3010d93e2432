// The preview as no toolkit in particular paints it: a band per enabled
// channel, its data in its colour scaled to its range as the row now reads,
// the file boundaries of the export and the time under it, as a list of
// shapes both windows only paint.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/preview_data.h"

// A row of the settings window as it now reads: its box, colour and texts.
struct PreviewChannel {
  int Slot = 0;
  bool Enabled = false;
  std::u16string Name;
  std::u16string Min;
  std::u16string Max;
  int32_t Color = 0;  // 0x00BBGGRR
};

struct PreviewShape {
  enum class Kind : uint8_t {
    Fill,  // the rectangle [X1, X2) x [Y1, Y2)
    Line,  // from (X1, Y1) to (X2, Y2), both ends drawn
    Text,  // Text in the box [X1, X2) x [Y1, Y2), vertically centred; from X1, or up to X2 when AlignRight
  };
  Kind What = Kind::Fill;
  int X1 = 0;
  int Y1 = 0;
  int X2 = 0;
  int Y2 = 0;
  int32_t Color = 0;  // 0x00BBGGRR
  std::u16string Text;
  bool AlignRight = false;
};

inline constexpr int kPreviewAxisHeight = 18;
inline constexpr int kPreviewLabelHeight = 16;
inline constexpr int32_t kPreviewGrey = 0x00C0C0C0;
inline constexpr int32_t kClipMarkColor = 0x000000FF;  // red: data beyond the range
inline constexpr int kClipMarkHeight = 3;

// The channels drawn, each in its band, in order: the ticked ones the log has.
std::vector<PreviewChannel> DrawnChannels(const PreviewData& data, const std::vector<PreviewChannel>& channels);
// Every shape, back to front, for a preview of width x height pixels.
std::vector<PreviewShape> DrawPreview(const PreviewData& data, const std::vector<PreviewChannel>& channels, int width,
                                      int height);
// The band of the nth of count drawn channels: its top and its bottom (exclusive).
struct Band {
  int Top = 0;
  int Bottom = 0;
};
Band BandOf(int n, int count, int height);

// "Lambda, 12 % above 1.5": the channel's name and what its range cuts off.
std::u16string ChannelLabel(const PreviewData& data, const PreviewChannel& channel);
// What a screen reader reads of a channel in the preview: its label, the
// data's range and its colour.
std::u16string ChannelSummary(const PreviewData& data, const PreviewChannel& channel);
// "in this log: 0.71 to 1.32", or "in this log: no numbers".
std::u16string DataRangeText(const ChannelValues& channel);
// The preview window's title: "Preview: run.csv".
std::u16string PreviewTitle(std::u16string_view logPath);
