#include "app/several_logs.h"

#include <algorithm>
#include <utility>

#include "app/window_layout.h"
#include "system/path_text.h"
#include "system/utf.h"

namespace {

// With several logs each has this many steps of the bar, whatever its rows.
constexpr int32_t kStepsPerLog = 1000;

// Why a log could not be read, as a problem's reason.
std::u16string WhyUnread(const LogData& log) {
  return u"cannot be read: " + (log.OutOfMemory ? std::u16string(u"not enough memory") : log.ReadFailure);
}

int32_t LogCount(const ProgramState& state) { return static_cast<int32_t>(1 + state.MoreLogs.size()); }

// Position n of a log's rows on the bar of the whole run (firstLog, with the
// run's other logs), for the log at logIndex.
int32_t PositionOf(const ProgramState& firstLog, int32_t logIndex, int64_t n, size_t rows) {
  const int32_t maximum = ProgressMaximum(firstLog);
  if (firstLog.MoreLogs.empty()) return static_cast<int32_t>(std::min<int64_t>(n, maximum));  // a bar counts in int
  const int64_t within = rows == 0 ? kStepsPerLog : n * kStepsPerLog / static_cast<int64_t>(rows);
  return static_cast<int32_t>(std::min<int64_t>(logIndex * int64_t{kStepsPerLog} + within, maximum));
}

// Exports log (the run's log at logIndex) with a stretch of the bar of its
// own; its written files join written, its failure joins problems.
void ExportOne(ProgramState& log, const ProgramState& firstLog, int32_t logIndex, std::vector<FileId>& written,
               std::vector<LogProblem>& problems, const std::function<void(int32_t)>& showProgress,
               const std::atomic<bool>* stop) {
  ExportOptions options;
  options.WrittenBefore = written;
  options.Stop = stop;
  const size_t rows = log.Log.LogRows.size();
  const ExportResult result = ExportTable(
      log,
      [&](int64_t n) {
        if (showProgress) showProgress(PositionOf(firstLog, logIndex, n, rows));
      },
      options);
  written.insert(written.end(), result.WrittenIds.begin(), result.WrittenIds.end());
  if (!result.Ok) problems.push_back({result.FailedFile, std::u16string(kNotWritten) + result.Reason});
}

}  // namespace

bool OpenLogs(ProgramState& state, const std::vector<std::u16string>& logs) {
  for (size_t i = 0; i < logs.size(); ++i) {
    ProgramState opened;
    if (OpenLog(opened, logs[i])) {
      opened.MoreLogs.assign(logs.begin() + static_cast<std::ptrdiff_t>(i) + 1, logs.end());
      opened.LeftOut = std::move(state.LeftOut);
      state = std::move(opened);
      return true;
    }
    state.LeftOut.push_back({logs[i], WhyUnread(opened.Log)});
  }
  return false;
}

std::vector<LogProblem> ExportAllLogs(ProgramState& state, const std::function<void(int32_t position)>& showProgress,
                                      const std::atomic<bool>* stop) {
  std::vector<LogProblem> problems = state.LeftOut;
  std::vector<FileId> written;
  ExportOne(state, state, 0, written, problems, showProgress, stop);
  if (state.MoreLogs.empty()) return problems;
  // Only one log in memory: the first one's rows go before the next is read.
  state.Log.LogRows = RowList();
  for (size_t i = 0; i < state.MoreLogs.size() && (stop == nullptr || !stop->load()); ++i) {
    const auto logIndex = static_cast<int32_t>(i + 1);
    ProgramState next;
    next.LogPath = state.MoreLogs[i];
    ChannelTable untouched;  // reading names the channels; the window's table stays as it is
    ApplyDefaults(untouched);
    if (!ReadLog(next.LogPath, next.Log, untouched)) {
      problems.push_back({next.LogPath, WhyUnread(next.Log)});
    } else if (next.Log.LogHeader != state.Log.LogHeader) {
      // Settings the user never saw are not applied to other columns.
      problems.push_back(
          {next.LogPath, u"its columns are not those of " + std::u16string(StatusFileName(state.LogPath))});
    } else {
      next.Table = state.Table;
      ExportOne(next, state, logIndex, written, problems, showProgress, stop);
    }
    if (showProgress) showProgress(std::min((logIndex + 1) * kStepsPerLog, ProgressMaximum(state)));
  }
  return problems;
}

int32_t ProgressMaximum(const ProgramState& state) {
  if (state.MoreLogs.empty()) return ProgressMaximum(state.Log.LogRows.size());
  return LogCount(state) * kStepsPerLog;
}

std::u16string NotConvertedMessage(const ProgramState& state, const std::vector<LogProblem>& problems) {
  if (state.MoreLogs.empty() && state.LeftOut.empty() && problems.size() == 1) {
    const LogProblem& p = problems.front();
    if (p.Reason.starts_with(kNotWritten)) return ExportFailureMessage(p.File, p.Reason.substr(kNotWritten.size()));
  }
  std::u16string message = u"Not everything was converted:\n";
  for (const LogProblem& p : problems) message += u"\n" + ReadablePath(p.File) + u": " + p.Reason;
  return message;
}

std::u16string StatusText(const ProgramState& state) {
  std::u16string text(StatusFileName(state.LogPath));
  if (!state.MoreLogs.empty()) text += u" + " + Utf8ToUtf16(std::to_string(state.MoreLogs.size())) + u" more";
  return text;
}

std::u16string StatusToolTip(const ProgramState& state) {
  if (state.MoreLogs.empty()) return std::u16string(StatusFileName(state.LogPath));
  std::u16string tip = state.LogPath;
  for (const std::u16string& log : state.MoreLogs) tip += u"\n" + log;
  return tip;
}
