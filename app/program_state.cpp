/*
 * Opens a log into a ProgramState and later exports it. OpenLog resets the table and then reads
 * the log; ExportTable derives the tuple width and labels from that table before calling
 * DifExport.
 */
#include "app/program_state.h"

#include "convert/dif_text.h"

bool OpenLog(ProgramState& state, std::u16string_view logPath, const ReadProgress& progress) {
  ApplyDefaults(state.Table);
  state.LogPath = std::u16string(logPath);
  return ReadLog(state.LogPath, state.Log, state.Table, progress);
}

ExportResult ExportTable(ProgramState& state, const ProgressCallback& setProgress, ExportOptions options) {
  const int32_t columns = state.Log.ColumnCount;
  state.TupleWidth = TupleWidthOf(LayoutOf(state.Table, columns));
  DeriveLabels(state.Table, columns);
  // The caller's options arrive by value, so setting Log here leaves their copy untouched.
  options.Log = state.Log.LogId;
  return DifExport({.LogPath = state.LogPath,
                    .Rows = state.Log.LogRows,
                    .ColumnCount = columns,
                    .Table = state.Table,
                    .TupleWidth = state.TupleWidth},
                   setProgress, options);
}
