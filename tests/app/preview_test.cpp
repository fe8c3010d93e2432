// The preview's data and drawing, without a toolkit: the envelope against a
// plain scan of the values, the shares outside a range, and the shapes of
// small logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/preview_data.h"
#include "app/preview_drawing.h"
#include "app/preview_raster.h"
#include "support/row_text.h"

namespace {

const std::atomic<bool> kGoOn{false};

// A log of one data column holding values, one row each, 10 ms apart.
RowList RowsOf(const std::vector<float>& values) {
  RowList rows;
  for (size_t i = 0; i < values.size(); ++i) {
    const int64_t ms = static_cast<int64_t>(i) * 10;
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", static_cast<int>(ms / 3600000 % 24),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
    char value[32];
    const char* end = std::to_chars(value, value + sizeof value, values[i]).ptr;  // read back as the same float
    AppendRow(rows, Utf8ToUtf16(std::string(time) + "," + std::string(static_cast<const char*>(value), end)));
  }
  return rows;
}

// Random values with spikes of a single sample, far beyond the rest.
std::vector<float> NoisyValues(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-1, 1);
  std::vector<float> values(n);
  for (float& v : values) v = noise(random);
  for (size_t i = seed % 97; i < n; i += 7919) values[i] = (i % 2 == 0) ? 1000.0F : -1000.0F;
  return values;
}

// The envelope holds every value of the rows wholly under its column, and
// nothing beyond the rows that reach into it by less than one pair of the
// level it came from; every spike is seen.
TEST(PreviewData, TheEnvelopeHoldsWhatAPlainScanFinds) {
  for (const size_t n : {size_t{1}, size_t{700}, size_t{4096}, size_t{300001}}) {
    const std::vector<float> values = NoisyValues(n, static_cast<unsigned>(n));
    const RowList rows = RowsOf(values);
    const PreviewData data = BuildPreviewData(rows, 2, kGoOn);
    ASSERT_TRUE(data.Complete);
    for (const int width : {1, 37, 640, 1920}) {
      const std::vector<MinMax> envelope = Envelope(data, 1, width);
      ASSERT_EQ(envelope.size(), static_cast<size_t>(width));
      const auto slack = static_cast<size_t>(2 * data.BaseRows) + n / static_cast<size_t>(width);
      float seenHigh = -INFINITY;
      for (size_t x = 0; x < envelope.size(); ++x) {
        const size_t from = x * n / envelope.size();
        const size_t to = (x + 1) * n / envelope.size();
        const MinMax e = envelope[x];
        if (std::isnan(e.Min)) {
          EXPECT_GE(from, to) << n << " rows, " << width << " wide, column " << x << ": a gap over rows";
          continue;
        }
        seenHigh = std::max(seenHigh, e.Max);
        for (size_t i = from; i < to; ++i) {
          ASSERT_LE(e.Min, values[i]) << n << " rows, " << width << " wide, column " << x << ", row " << i;
          ASSERT_GE(e.Max, values[i]) << n << " rows, " << width << " wide, column " << x << ", row " << i;
        }
        const auto near = values.begin() + static_cast<std::ptrdiff_t>(from > slack ? from - slack : 0);
        const auto far = values.begin() + static_cast<std::ptrdiff_t>(std::min(n, std::max(to, from + 1) + slack));
        EXPECT_GE(e.Min, *std::min_element(near, far)) << n << " rows, " << width << " wide, column " << x;
        EXPECT_LE(e.Max, *std::max_element(near, far)) << n << " rows, " << width << " wide, column " << x;
      }
      EXPECT_EQ(seenHigh, *std::max_element(values.begin(), values.end())) << n << " rows, " << width << " wide";
    }
    EXPECT_LE(data.Channel(1).Levels[0].size(), static_cast<size_t>(kMostPairs));
  }
}

// A cell that is no number is a gap; the data's own range and the time are
// read as the export reads them; a given-up build says so.
TEST(PreviewData, CellsThatAreNoNumbersAreGaps) {
  RowList rows;
  for (const char16_t* row :
       {u"12:00:00.000,1.5, 2 ,x", u"12:00:00.500,,+3,1.2.3", u"12:00:01.250,0.25,1e1,-4", u"12:00:02.000,0,5"}) {
    AppendRow(rows, row);
  }
  const PreviewData data = BuildPreviewData(rows, 4, kGoOn);
  EXPECT_EQ(data.Rows, 4);
  EXPECT_DOUBLE_EQ(data.Seconds, 2.0);
  EXPECT_EQ(data.Channel(1).Low, 0.0F);
  EXPECT_EQ(data.Channel(1).High, 1.5F);
  EXPECT_EQ(data.Channel(2).High, 10.0F);  // " 2 ", "+3" and "1e1" are numbers
  EXPECT_EQ(data.Channel(2).Sample, (std::vector<float>{2, 3, 5, 10}));
  EXPECT_EQ(data.Channel(3).Sample, std::vector<float>{-4});  // "x", "1.2.3" and a missing cell are not
  const std::vector<MinMax> columns = Envelope(data, 3, 4);
  EXPECT_TRUE(std::isnan(columns[0].Min));
  EXPECT_TRUE(std::isnan(columns[1].Max));
  EXPECT_EQ(columns[2].Min, -4.0F);
  EXPECT_EQ(DataRangeText(data.Channel(1)), u"in this log: 0 to 1.5");
  EXPECT_EQ(DataRangeText(ChannelValues{{}, {}, NAN, NAN}), u"in this log: no numbers");

  const std::atomic<bool> stop{true};
  EXPECT_FALSE(BuildPreviewData(rows, 4, stop).Complete);
}

TEST(PreviewData, SharesOutsideARange) {
  ChannelValues c;
  c.Sample = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const struct {
    double Min, Max, Below, Above;
  } cases[] = {{0, 9, 0, 0}, {2, 7, 0.2, 0.2}, {2.5, 100, 0.3, 0}, {-5, -1, 0, 1}, {20, 30, 1, 0}};
  for (const auto& r : cases) {
    const OutsideShares s = SharesOutside(c, r.Min, r.Max);
    EXPECT_DOUBLE_EQ(s.Below, r.Below) << r.Min << " to " << r.Max;
    EXPECT_DOUBLE_EQ(s.Above, r.Above) << r.Min << " to " << r.Max;
  }
}

std::vector<const PreviewShape*> ShapesOf(const std::vector<PreviewShape>& shapes, PreviewShape::Kind kind,
                                          int32_t color) {
  std::vector<const PreviewShape*> found;
  for (const PreviewShape& s : shapes) {
    if (s.What == kind && s.Color == color) found.push_back(&s);
  }
  return found;
}

std::vector<std::u16string> TextsOf(const std::vector<PreviewShape>& shapes) {
  std::vector<std::u16string> texts;
  for (const PreviewShape& s : shapes) {
    if (s.What == PreviewShape::Kind::Text) texts.push_back(s.Text);
  }
  return texts;
}

// Each ticked channel in a band of its own, in its colour and as its row
// now reads; data beyond the range cut at the band's edge and marked; the
// time under it all.
TEST(PreviewDrawing, EachTickedChannelInItsBandAndRange) {
  std::vector<float> values(200);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) / 100;  // 0 to 1.99
  RowList rows = RowsOf(values);
  const PreviewData data = BuildPreviewData(rows, 2, kGoOn);
  const PreviewChannel lambda{1, true, u"Lambda", u"0", u"1.5", 0x00DC00DB};
  const std::vector<PreviewShape> shapes = DrawPreview(data, {lambda}, 200, 118);
  EXPECT_EQ(TextsOf(shapes), (std::vector<std::u16string>{u"Lambda, 25 % above 1.5", u"0 s", u"2 s"}));
  const std::vector<const PreviewShape*> lines = ShapesOf(shapes, PreviewShape::Kind::Line, lambda.Color);
  ASSERT_EQ(lines.size(), 200u);
  const Band band = BandOf(0, 1, 118);
  for (const PreviewShape* line : lines) {
    EXPECT_GE(std::min(line->Y1, line->Y2), band.Top + kPreviewLabelHeight) << line->X1;
    EXPECT_LT(std::max(line->Y1, line->Y2), band.Bottom) << line->X1;
  }
  EXPECT_GT(lines.front()->Y2, lines.back()->Y1);  // rising: later columns higher up
  // The last quarter lies above 1.5: marked, each of its columns.
  const std::vector<const PreviewShape*> marks = ShapesOf(shapes, PreviewShape::Kind::Fill, kClipMarkColor);
  EXPECT_EQ(marks.size(), 49u);
  EXPECT_EQ(marks.front()->X1, 151);

  // Unticked, it is not drawn; a Min that is no number draws it to the data.
  EXPECT_TRUE(
      ShapesOf(DrawPreview(data, {{1, false, u"Lambda", u"0", u"1.5", 5}}, 200, 118), PreviewShape::Kind::Line, 5)
          .empty());
  const std::vector<PreviewShape> own = DrawPreview(data, {{1, true, u"Lambda", u"0,6", u"1.5", 5}}, 200, 118);
  EXPECT_EQ(TextsOf(own)[0], u"Lambda, drawn to the log's own range: Min is no number");
  EXPECT_TRUE(ShapesOf(own, PreviewShape::Kind::Fill, kClipMarkColor).empty());
  EXPECT_EQ(ChannelSummary(data, lambda),
            u"Lambda, 25 % above 1.5; in this log: 0 to 1.99; colour magenta (219, 0, 220)");
}

// Two channels share the height; the export's files are marked where each
// new one starts.
TEST(PreviewDrawing, BandsShareTheHeightAndNewFilesAreMarked) {
  std::vector<float> values(2 * 65536 + 10, 1.0F);
  const PreviewData data = BuildPreviewData(RowsOf(values), 2, kGoOn);
  const std::vector<PreviewShape> shapes =
      DrawPreview(data, {{1, true, u"A", u"0", u"2", 1}, {1, true, u"B", u"0", u"2", 2}}, 1000, 218);
  EXPECT_EQ(BandOf(0, 2, 218).Bottom, BandOf(1, 2, 218).Top);
  EXPECT_EQ(BandOf(1, 2, 218).Bottom, 218 - kPreviewAxisHeight);
  const std::vector<std::u16string> texts = TextsOf(shapes);
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"file 2"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"file 3"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), u"file 4"), texts.end());
  const std::vector<const PreviewShape*> boundaries = ShapesOf(shapes, PreviewShape::Kind::Line, kPreviewGrey);
  EXPECT_TRUE(std::any_of(boundaries.begin(), boundaries.end(),
                          [](const PreviewShape* s) { return s->X1 == 499 && s->X2 == 499 && s->Y1 == 0; }));
  EXPECT_EQ(ShapesOf(shapes, PreviewShape::Kind::Line, 1).size(), 1000u);
  EXPECT_EQ(ShapesOf(shapes, PreviewShape::Kind::Line, 2).size(), 1000u);

  // A ticked channel the log has no column for (a later log of the run) takes no band.
  const std::vector<PreviewChannel> beyond = {{1, true, u"A", u"0", u"2", 1}, {5, true, u"E", u"0", u"2", 5}};
  EXPECT_EQ(DrawnChannels(data, beyond).size(), 1u);
  const std::vector<std::u16string> labels = TextsOf(DrawPreview(data, beyond, 1000, 218));
  EXPECT_NE(std::find(labels.begin(), labels.end(), u"A"), labels.end());
  EXPECT_EQ(std::find(labels.begin(), labels.end(), u"E"), labels.end());
  EXPECT_EQ(TextsOf(DrawPreview(PreviewData{}, beyond, 1000, 218)).front(), u"No ticked channel is in this log");
}

// Fills and upright or level lines go into the pixels as the windows show
// them: colours turned into the systems' order, both ends of a line drawn,
// everything cut at the edges; any other line is left to the window.
TEST(PreviewRaster, FillsAndStraightLinesGoIntoThePixels) {
  constexpr int kWidth = 6;
  constexpr int kHeight = 4;
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight, 0);
  const std::vector<PreviewShape> shapes = {
      {PreviewShape::Kind::Fill, -5, -5, 50, 50, 0x00FFFFFF, {}, false},  // beyond every edge
      {PreviewShape::Kind::Line, 1, 3, 1, 1, 0x000000FF, {}, false},      // red, upright, drawn upwards
      {PreviewShape::Kind::Line, 3, 0, 5, 0, 0x00FF0000, {}, false},      // blue, level
      {PreviewShape::Kind::Fill, 4, 2, 9, 3, 0x0000FF00, {}, false},      // green, cut at the right
      {PreviewShape::Kind::Text, 0, 0, 6, 4, 0, u"left to the window", false},
  };
  EXPECT_TRUE(RasterizeShapes(shapes, pixels.data(), kWidth, kHeight, kWidth));
  const uint32_t w = 0xFFFFFFFF;
  const uint32_t r = 0xFFFF0000;
  const uint32_t b = 0xFF0000FF;
  const uint32_t g = 0xFF00FF00;
  EXPECT_EQ(pixels, (std::vector<uint32_t>{w, w, w, b, b, b,  //
                                           w, r, w, w, w, w,  //
                                           w, r, w, w, g, g,  //
                                           w, r, w, w, w, w}));
  EXPECT_FALSE(
      RasterizeShapes({{PreviewShape::Kind::Line, 0, 0, 2, 2, 0, {}, false}}, pixels.data(), kWidth, kHeight, kWidth));
}

}  // namespace
