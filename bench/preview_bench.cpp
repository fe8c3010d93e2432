// The preview's figures on a log of ROWS rows of nine channels: reading its
// data (done beside the settings window as soon as it is shown), drawing it
// at 1920 pixels wide (each edit draws it anew; on Windows painted with GDI
// too), and the memory its data takes against the log's size. The Qt
// window's painting is in window_bench.
//   preview_bench [ROWS]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/preview_drawing.h"
#include "app/program_state.h"
#include "log_generator.h"

#ifdef _WIN32
#include <windows.h>

#include "win32/preview_window.h"
#endif

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

#ifdef _WIN32
// Seconds to paint shapes as the preview window does, onto the screen's DC.
double GdiPaintSeconds(const std::vector<PreviewShape>& shapes, int width, int height) {
  HDC screen = GetDC(nullptr);
  const auto start = std::chrono::steady_clock::now();
  PaintShapes(screen, shapes, width, height, nullptr);
  GdiFlush();
  const double seconds = SecondsSince(start);
  ReleaseDC(nullptr, screen);
  return seconds;
}
#endif

std::vector<PreviewChannel> NineChannels(const ProgramState& state) {
  std::vector<PreviewChannel> channels;
  for (int k = 1; k <= 9; ++k) {
    const Channel& c = state.Table[k];
    channels.push_back({k, true, c.Name, c.Min.empty() ? u"0" : c.Min, c.Max.empty() ? u"100" : c.Max, c.Color});
  }
  return channels;
}

}  // namespace

int main(int argc, char** argv) {
  const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quarn2dif-preview-bench";
  std::filesystem::create_directories(folder);
  const std::string log = (folder / "bench.csv").string();
  if (!WriteBenchLog(log, rows)) return 1;
  const auto logBytes = static_cast<double>(std::filesystem::file_size(log));
  ProgramState state;
  ApplyDefaults(state.Table);
  state.LogPath = std::u16string(log.begin(), log.end());
  if (!ReadLog(state.LogPath, state.Log, state.Table)) return 1;
  const std::vector<PreviewChannel> channels = NineChannels(state);

  const std::atomic<bool> goOn{false};
  double read = 1e9;
  double first = 1e9;
  double redraw = 1e9;
  double paint = 0;
  size_t bytes = 0;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const PreviewData data = BuildPreviewData(state.Log.LogRows, state.Log.ColumnCount, goOn);
    read = std::min(read, SecondsSince(start));
    const std::vector<PreviewShape> shapes = DrawPreview(data, channels, 1920, 1000);
    first = std::min(first, SecondsSince(start));
    bytes = PreviewBytes(data);
#ifdef _WIN32
    paint = round == 0 ? GdiPaintSeconds(shapes, 1920, 1000) : std::min(paint, GdiPaintSeconds(shapes, 1920, 1000));
#endif
    for (int edit = 0; edit < 10; ++edit) {
      const auto again = std::chrono::steady_clock::now();
      const std::vector<PreviewShape> drawn = DrawPreview(data, channels, 1920, 1000);
      redraw = std::min(redraw, SecondsSince(again));
      if (drawn.size() != shapes.size()) return 1;
    }
  }
  std::printf("preview of %lld rows, 9 channels, 1920 pixels wide:\n", rows);
  std::printf("  its data read: %.3f s; with its first drawing: %.3f s (best of 3)\n", read, first);
  std::printf("  drawn anew after an edit: %.1f ms (best of 30)\n", redraw * 1000);
  if (paint > 0) std::printf("  painted with GDI: %.1f ms (best of 3)\n", paint * 1000);
  std::printf("  its data: %.2f MB, %.1f %% of the log's %.1f MB\n", static_cast<double>(bytes) / 1e6,
              100.0 * static_cast<double>(bytes) / logBytes, logBytes / 1e6);
  std::filesystem::remove_all(folder);
  return 0;
}
