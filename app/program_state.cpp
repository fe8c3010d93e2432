#include "app/program_state.h"

bool OpenLog(ProgramState& state, std::u16string_view logPath, const ReadProgress& progress) {
  ApplyDefaults(state.table);
  state.LogPath = std::u16string(logPath);
  return ReadLog(state.LogPath, state.log, state.table, progress);
}

ExportResult ExportTable(ProgramState& state, const ProgressCallback& setProgress, ExportOptions options) {
  const int32_t columns = state.log.ColumnCount;
  state.TupleWidth = 1;  // the time column, whatever its box says
  for (int32_t k = 1; k < UsedSlots(columns); ++k) {
    if (state.table[k].Enabled != 0) ++state.TupleWidth;
  }
  DeriveLabels(state.table, columns);
  options.log = state.log.LogId;
  return DifExport(state.LogPath, state.log.LogRows, columns, state.table, state.TupleWidth, setProgress, options);
}
