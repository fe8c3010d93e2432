// The time from the chosen log to the settings window on the screen: the read
// and the window with nine rows, as the program does it between the file
// dialog and the first event of the window's loop; then F5 at once, and the
// time until the preview is painted with the whole log (its data is read
// beside the window from its start), and a repaint after an edit. Qt's
// offscreen platform.
//   window_bench [ROWS]
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program_state.h"
#include "log_generator.h"
#include "settings/channel_settings.h"
#include "qt/qt_settings_guard.h"
#include "qt/preview_window.h"
#include "qt/settings_window.h"

int main(int argc, char** argv) {
  const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char pattern[] = "/tmp/quarn2dif-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string folder = pattern;
  const std::string log = folder + "/bench.csv";
  if (!WriteBenchLog(log, rows)) return 1;
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);  // Qt's own folder would stay in /tmp
  KeepQtFromStoringSettings();
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  double best = 0;
  double bestPreview = 0;
  double bestRepaint = 0;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    ProgramState state;
    ApplyDefaults(state.Table);
    state.LogPath = std::u16string(log.begin(), log.end());
    if (!ReadLog(state.LogPath, state.Log, state.Table)) return 1;
    SettingsStore store;
    LoadChannelSettings(store, state.LogPath + u".none.ini", state.Table, state.Log.ColumnCount);
    SettingsWindow window(state);
    QCoreApplication::processEvents();  // shown and painted
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (round == 0 || seconds < best) best = seconds;

    const auto f5 = std::chrono::steady_clock::now();
    window.View().OpenPreview();
    PreviewWindow* preview = window.Preview();
    const auto read = [preview] {
      return !preview->Items().empty() && preview->Items()[0]->accessibleName().contains(QStringLiteral("in this log"));
    };
    while (!read()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QImage shown(preview->size(), QImage::Format_RGB32);
    preview->render(&shown);
    const double previewSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - f5).count();
    if (round == 0 || previewSeconds < bestPreview) bestPreview = previewSeconds;
    preview->resize(1920, 1000);
    QImage wide(preview->size(), QImage::Format_RGB32);
    const auto edit = std::chrono::steady_clock::now();
    preview->Changed();
    preview->render(&wide);
    const double repaint = std::chrono::duration<double>(std::chrono::steady_clock::now() - edit).count();
    if (round == 0 || repaint < bestRepaint) bestRepaint = repaint;
    CloseSettings(store);
  }
  std::printf("from the chosen log (%lld rows) to the window shown: %.3f s (best of 5)\n", rows, best);
  std::printf("from F5 at once to the preview painted, the whole log read: %.3f s (best of 5)\n", bestPreview);
  std::printf("the preview painted anew after an edit, 1920 pixels wide: %.1f ms (best of 5)\n", bestRepaint * 1000);
  unlink(log.c_str());
  rmdir(folder.c_str());
  return 0;
}
