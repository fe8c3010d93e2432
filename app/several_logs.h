// A run with several logs: the first sets the window's channels, and
// "Convert" converts each of them with the table as the window holds it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/program_state.h"

// Opens the first of logs that can be read; the later ones wait in
// MoreLogs, the ones before it are in LeftOut. False when none can be read.
bool OpenLogs(ProgramState& state, const std::vector<std::u16string>& logs);

// Exports the first log, then reads and exports each further one in turn
// with a copy of the table; a log whose header line is not the first's is
// left out. No file written earlier in the run is replaced. showProgress gets
// positions from 0 to ProgressMaximum(state), once over all logs. Gives
// everything that was not converted, LeftOut first.
// Once stop is set, the export stops as an interruption stops it, and no
// further log is read.
std::vector<LogProblem> ExportAllLogs(ProgramState& state, const std::function<void(int32_t position)>& showProgress,
                                      const std::atomic<bool>* stop = nullptr);

// How a problem with an export's file begins, before the export's reason.
inline constexpr std::u16string_view kNotWritten = u"could not be written: ";

// The progress bar's range: one log's rows, or a stretch for each log.
int32_t ProgressMaximum(const ProgramState& state);

// The one message at the end: a single log's failed file as ever, or the
// list of everything that was not converted.
std::u16string NotConvertedMessage(const ProgramState& state, const std::vector<LogProblem>& problems);

// Status bar field 0: the log's file name, or the first's and how many more;
// its tooltip: the name whole, or every log's path on a line of its own.
std::u16string StatusText(const ProgramState& state);
std::u16string StatusToolTip(const ProgramState& state);
