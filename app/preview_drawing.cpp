/*
 * Turns the preview data and the settings rows as they now read into a list of shapes, back to
 * front, that a window only has to paint. DrawPreview lays a white ground, the export's file
 * boundaries, then one band per drawn channel (swatch, label, data, separator) and the time axis
 * last, so later shapes cover earlier ones. Each channel's vertical range comes from ScaleOf,
 * which ChannelLabel also uses, so the label's note on what is cut off always matches what is
 * drawn. The texts for labels, screen readers and the title are built here too.
 */
#include "app/preview_drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "app/window_layout.h"
#include "convert/dif_text.h"
#include "system/utf.h"

namespace {

PreviewShape Fill(int x1, int y1, int x2, int y2, int32_t color) {
  return {PreviewShape::Kind::Fill, x1, y1, x2, y2, color, {}, false};
}
PreviewShape Line(int x1, int y1, int x2, int y2, int32_t color) {
  return {PreviewShape::Kind::Line, x1, y1, x2, y2, color, {}, false};
}
PreviewShape Text(int x1, int y1, int x2, int y2, int32_t color, std::u16string text, bool alignRight = false) {
  return {PreviewShape::Kind::Text, x1, y1, x2, y2, color, std::move(text), alignRight};
}

// A range field's number; none for a text that is no number (the same
// texts RangeProblem marks).
std::optional<double> RangeNumber(std::u16string_view text) {
  // RangeProblem rejects the text first, so each UTF-16 unit is copied as one char; from_chars
  // takes no leading '+', hence it is dropped before parsing.
  if (text.empty() || !RangeProblem(text, false).empty()) return std::nullopt;
  std::string ascii(text.begin(), text.end());
  if (ascii.front() == '+') ascii.erase(0, 1);
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::u16string NumberText(double value) {
  char buffer[32];
  // Converted as float, so the shortest text that gives the float back: 0.71 reads "0.71", not the
  // double's long tail.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
  return error == std::errc() ? Utf8ToUtf16(std::string_view(buffer, static_cast<size_t>(end - buffer))) : u"?";
}

// "12 %", and "under 1 %" for a share that rounds to none.
std::u16string PercentText(double share) {
  // lround rounds halves away from zero: a share of 0.125 gives "13 %", and 0.004 gives 0, shown
  // as "under 1 %" because it is only called when something lies outside.
  const long percent = std::lround(share * 100);
  return percent == 0 ? u"under 1 %" : Utf8ToUtf16(std::to_string(percent)) + u" %";
}

// The range a channel is drawn to: its fields' when both are numbers and
// Min is below Max, else the data's own (widened where it is one value).
struct Scale {
  double Min = 0;
  double Max = 1;
  bool Typed = false;
};

Scale ScaleOf(const ChannelValues& values, const PreviewChannel& c) {
  const std::optional<double> min = RangeNumber(c.Min);
  const std::optional<double> max = RangeNumber(c.Max);
  if (min && max && *min < *max) return {*min, *max, true};
  if (std::isnan(values.Low)) return {};
  // A flat channel would give a zero span and divide by zero in DrawChannelData; Low = High = 50
  // pads by 5 to 45..55, while 0.2 pads by at least 1 to -0.8..1.2.
  const double pad = values.Low == values.High ? std::max(1.0, std::fabs(values.Low) * 0.1) : 0.0;
  return {values.Low - pad, values.High + pad, false};
}

std::u16string NameOf(const PreviewChannel& c) { return c.Name.empty() ? std::u16string(u"unnamed") : c.Name; }

// Where the export starts a new file: a line through every band, numbered.
void DrawFileBoundaries(std::vector<PreviewShape>& out, const PreviewData& data, int width, int plotBottom) {
  // Lines stand at each multiple of kRowsPerFile below Rows, numbered from 2 since the first file
  // starts at x 0; with Rows at 2.5 times kRowsPerFile they fall at 0.4 and 0.8 of the width. Rows
  // must be above 0, as DrawPreview checks.
  for (int64_t row = kRowsPerFile, file = 2; row < data.Rows; row += kRowsPerFile, ++file) {
    const int x = static_cast<int>(row * width / data.Rows);
    out.push_back(Line(x, 0, x, plotBottom - 1, kPreviewGrey));
    out.push_back(Text(x + 2, plotBottom, x + 80, plotBottom + kPreviewAxisHeight, 0x00808080,
                       u"file " + Utf8ToUtf16(std::to_string(file))));
  }
}

void DrawTimeAxis(std::vector<PreviewShape>& out, const PreviewData& data, int width, int plotBottom) {
  const bool times = data.Seconds >= 0;
  const std::u16string first = times ? u"0 s" : u"row 1";
  // Seconds are rounded to whole seconds; without times the last label is the row count, matching
  // "row 1" at the left.
  const std::u16string last = times ? Utf8ToUtf16(std::to_string(std::lround(data.Seconds))) + u" s"
                                    : u"row " + Utf8ToUtf16(std::to_string(data.Rows));
  out.push_back(Line(0, plotBottom, width - 1, plotBottom, 0x00808080));
  out.push_back(Text(2, plotBottom, width / 2, plotBottom + kPreviewAxisHeight, 0, first));
  out.push_back(Text(width / 2, plotBottom, width - 2, plotBottom + kPreviewAxisHeight, 0, last, true));
}

// A channel's data in its band: per pixel column a vertical line from its
// least to its greatest value, joined to the column before; what lies
// beyond the range is cut at the band's edge and marked there.
void DrawChannelData(std::vector<PreviewShape>& out, const PreviewData& data, const PreviewChannel& c, int top,
                     int bottom, int width) {
  const Scale scale = ScaleOf(data.Channel(c.Slot), c);
  const double span = scale.Max - scale.Min;
  // The marks of what is cut off lie above and below the lines, never over them.
  const int lowest = bottom - 1 - kClipMarkHeight;
  const int highest = top + kClipMarkHeight;
  // Values are clamped to the scale first, so a cut value lands on the band's edge line rather
  // than over the clip marks; Min maps to lowest and Max to highest.
  const auto y = [&](double v) {
    const double clamped = std::clamp(v, scale.Min, scale.Max);
    return lowest - static_cast<int>(std::lround((clamped - scale.Min) / span * (lowest - highest)));
  };
  const std::vector<MinMax> columns = Envelope(data, c.Slot, width);
  MinMax before{std::nanf(""), std::nanf("")};
  for (int x = 0; x < width; ++x) {
    const MinMax m = columns[static_cast<size_t>(x)];
    if (std::isnan(m.Min)) {  // no number here: a gap
      before = m;
      continue;
    }
    // Widening to the previous column's range joins neighbours: after 2..3, a column of 5..6 draws
    // from 3 to 6, touching the top of the one before, so steep steps show no gap.
    const double lo = std::isnan(before.Min) ? m.Min : std::min<double>(m.Min, before.Max);
    const double hi = std::isnan(before.Min) ? m.Max : std::max<double>(m.Max, before.Min);
    before = m;
    out.push_back(Line(x, y(hi), x, y(lo), c.Color));
    // Red marks fill the kClipMarkHeight strips kept free above highest and below lowest.
    if (m.Max > scale.Max) out.push_back(Fill(x, top, x + 1, highest, kClipMarkColor));
    if (m.Min < scale.Min) out.push_back(Fill(x, lowest + 1, x + 1, bottom, kClipMarkColor));
  }
}

}  // namespace

Band BandOf(int n, int count, int height) {
  const int plot = std::max(height - kPreviewAxisHeight, 0);
  if (count <= 0) return {};
  // Integer division spreads the remainder: height 218 leaves a plot of 200, and three channels
  // get 0–66, 66–133 and 133–200.
  return {n * plot / count, (n + 1) * plot / count};
}

std::vector<PreviewChannel> DrawnChannels(const PreviewData& data, const std::vector<PreviewChannel>& channels) {
  std::vector<PreviewChannel> drawn;
  for (const PreviewChannel& c : channels) {
    if (c.Enabled && c.Slot >= 1 && c.Slot < data.ColumnCount) drawn.push_back(c);
  }
  return drawn;
}

std::vector<PreviewShape> DrawPreview(const PreviewData& data, const std::vector<PreviewChannel>& channels, int width,
                                      int height) {
  std::vector<PreviewShape> out;
  if (width <= 0 || height <= 0) return out;
  // Shapes are painted in order, so the background must come first.
  out.push_back(Fill(0, 0, width, height, 0x00FFFFFF));
  const int plotBottom = std::max(height - kPreviewAxisHeight, 0);
  // Boundaries precede the channels so the data is painted over their grey lines.
  if (data.Rows > 0) DrawFileBoundaries(out, data, width, plotBottom);
  const std::vector<PreviewChannel> drawn = DrawnChannels(data, channels);
  for (size_t n = 0; n < drawn.size(); ++n) {
    const PreviewChannel& c = drawn[n];
    const Band band = BandOf(static_cast<int>(n), static_cast<int>(drawn.size()), height);
    const int labelBottom = band.Top + kPreviewLabelHeight;
    out.push_back(Fill(4, band.Top + 4, 12, band.Top + 12, c.Color));
    out.push_back(Text(16, band.Top, width - 4, labelBottom, 0, ChannelLabel(data, c)));
    // The data is drawn only when the band leaves at least one pixel row between the two clip
    // strips (lowest not above highest); otherwise only the label shows.
    if (band.Bottom - labelBottom > 2 * kClipMarkHeight + 2 && data.Rows > 0) {
      DrawChannelData(out, data, c, labelBottom + 1, band.Bottom - 1, width);
    }
    out.push_back(Line(0, band.Bottom - 1, width - 1, band.Bottom - 1, kPreviewGrey));
  }
  if (drawn.empty()) {
    // Tells apart nothing ticked from ticked channels whose slot this log lacks.
    const bool ticked = std::any_of(channels.begin(), channels.end(), [](const auto& c) { return c.Enabled; });
    out.push_back(Text(4, 0, width - 4, kPreviewLabelHeight, 0,
                       ticked ? u"No ticked channel is in this log" : u"No channel is ticked"));
  }
  DrawTimeAxis(out, data, width, plotBottom);
  return out;
}

std::u16string ChannelLabel(const PreviewData& data, const PreviewChannel& c) {
  std::u16string label = NameOf(c);
  if (c.Slot < 1 || c.Slot >= data.ColumnCount) return label;
  const ChannelValues& values = data.Channel(c.Slot);
  const Scale scale = ScaleOf(values, c);
  if (!scale.Typed) {
    const bool minIsNumber = RangeNumber(c.Min).has_value();
    const bool maxIsNumber = RangeNumber(c.Max).has_value();
    // Min is checked first, so a row with both fields wrong names only Min; the last case means
    // both are numbers but not in order.
    const std::u16string why = !minIsNumber   ? u"Min is no number"
                               : !maxIsNumber ? u"Max is no number"
                                              : u"Min is not below Max";
    return label + u", drawn to the log's own range: " + why;
  }
  const OutsideShares shares = SharesOutside(values, scale.Min, scale.Max);
  // The sample holds only every SampleStride-th row, so it can show no share while the full range
  // still reaches past the field; Low and High catch that case, which PercentText then reads as
  // "under 1 %". The field's text is appended as typed.
  if (shares.Below > 0 || values.Low < scale.Min) label += u", " + PercentText(shares.Below) + u" below " + c.Min;
  if (shares.Above > 0 || values.High > scale.Max) label += u", " + PercentText(shares.Above) + u" above " + c.Max;
  return label;
}

std::u16string DataRangeText(const ChannelValues& channel) {
  if (std::isnan(channel.Low)) return u"in this log: no numbers";
  return u"in this log: " + NumberText(channel.Low) + u" to " + NumberText(channel.High);
}

std::u16string ChannelSummary(const PreviewData& data, const PreviewChannel& c) {
  std::u16string summary = ChannelLabel(data, c);
  if (c.Slot >= 1 && c.Slot < data.ColumnCount) summary += u"; " + DataRangeText(data.Channel(c.Slot));
  return summary + u"; colour " + ColourWords(c.Color);
}

std::u16string PreviewTitle(std::u16string_view logPath) {
  return u"Preview: " + std::u16string(StatusFileName(logPath));
}
