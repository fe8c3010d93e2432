/*
 * Writes the log into the harness folder, reads it into State as the program does, then opens
 * SettingsWindow over that State.
 */
#include "window_harness.h"

#include "system/utf.h"

OpenWindow::OpenWindow(const std::vector<std::string>& columns, int rows, bool withHeader) {
  std::string path = WriteLog(Dir, "log.csv", columns, rows);
  if (!withHeader) WriteBytes(path, "no header here\r\n1\r\n2\r\n");
  ApplyDefaults(State.Table);
  State.LogPath = Utf8ToUtf16(path);
  ReadLog(State.LogPath, State.Log, State.Table);
  Window = std::make_unique<SettingsWindow>(State);
}
