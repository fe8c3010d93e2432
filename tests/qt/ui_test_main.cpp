// Window tests run on Qt's offscreen platform, with the configuration folder
// pointed at a scratch folder that must stay empty, and the runtime folder at
// one of ours.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "support/temp_dir.h"
#include "qt/qt_settings_guard.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Before any thread starts: the environment is the process's alone.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // NOLINT(concurrency-mt-unsafe)
  TempDir config;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  // Qt makes a runtime folder in /tmp where none is set; it would stay there.
  TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  KeepQtFromStoringSettings();
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (!FolderEntries(config.Path()).empty()) {
    std::fprintf(stderr, "Qt wrote into the configuration folder\n");
    return 1;
  }
  return result;
}
