// The time from the chosen log to the settings window on the screen: the read
// and the window with nine rows, as the program does it between the file
// dialog and the first event of the window's loop. Qt's offscreen platform.
//   window_bench [ROWS]
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program_state.h"
#include "log_generator.h"
#include "settings/channel_settings.h"
#include "qt/qt_settings_guard.h"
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
    CloseSettings(store);
  }
  std::printf("from the chosen log (%lld rows) to the window shown: %.3f s (best of 5)\n", rows, best);
  unlink(log.c_str());
  rmdir(folder.c_str());
  return 0;
}
