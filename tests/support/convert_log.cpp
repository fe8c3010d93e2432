/*
 * Helpers that open a log and export it as a run would, and that write small logs for tests to
 * convert.
 */
#include "support/convert_log.h"

#include "system/path_text.h"

ExportResult ConvertAsTheProgram(const std::string& logPath) {
  ProgramState state;
  if (!OpenLog(state, PathText(logPath))) {
    ExportResult unread;
    unread.Ok = false;
    unread.Reason = u"the log cannot be read";
    return unread;
  }
  return ExportTable(state, {});
}

std::string WriteLog(const TempDir& dir, const std::string& name, const std::vector<std::string>& columns, int rows) {
  std::string text = "\"Time\"";
  for (const std::string& c : columns) text += ",\"" + c + "\"";
  text += "\r\n";
  // One extra row is written, and each value is r*10+c: row 1, column 2 holds 12.
  for (int r = 0; r <= rows; ++r) {  // one more: the last line is never used
    text += "12:00:00.000";
    for (size_t c = 0; c < columns.size(); ++c) text += "," + std::to_string(r * 10 + static_cast<int>(c));
    text += "\r\n";
  }
  std::string path = dir.File(name);
  WriteBytes(path, text);
  return path;
}
