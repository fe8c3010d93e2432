#include "support/convert_log.h"

#include "convert/path_text.h"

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
