#include "support/convert_log.h"

#include "convert/path_text.h"

ExportResult ConvertAsTheProgram(const std::string& logPath) {
  ProgramState state;
  ApplyDefaults(state.table);
  state.LogPath = PathText(logPath);
  if (!ReadLog(state.LogPath, state.log, state.table)) {
    ExportResult unread;
    unread.Ok = false;
    unread.Reason = u"the log cannot be read";
    return unread;
  }
  return ExportTable(state, {});
}
