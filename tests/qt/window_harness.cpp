#include "window_harness.h"

#include "system/utf.h"

OpenWindow::OpenWindow(const std::vector<std::string>& columns, int rows, bool withHeader) {
  std::string path = WriteLog(dir, "log.csv", columns, rows);
  if (!withHeader) WriteBytes(path, "no header here\r\n1\r\n2\r\n");
  ApplyDefaults(state.table);
  state.LogPath = Utf8ToUtf16(path);
  ReadLog(state.LogPath, state.log, state.table);
  window = std::make_unique<SettingsWindow>(state);
}
