// What the export tests share: an export of rows built in memory, and the
// lines and tuples of a written file.
#pragma once

#include <string>
#include <vector>

#include "convert/dif_export.h"
#include "system/utf.h"

inline std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }

struct Export {
  ChannelTable Table;
  int32_t ColumnCount = 0;
  RowList Rows;
  std::vector<int64_t> Progress;

  Export() { ApplyDefaults(Table); }

  // The Convert handler's part: labels from names, the width from the boxes.
  ExportResult Run(const std::string& logPath) {
    DeriveLabels(Table, ColumnCount);
    int32_t width = 1;
    for (int32_t k = 1; k < ColumnCount; ++k) width += Table[k].Enabled != 0 ? 1 : 0;
    const std::u16string path = U(logPath);
    return DifExport({.LogPath = path, .Rows = Rows, .ColumnCount = ColumnCount, .Table = Table, .TupleWidth = width},
                     [this](int64_t n) { Progress.push_back(n); });
  }
};

inline std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The cells of tuple n (0 = the first after the header), as their two lines joined by "|".
inline std::vector<std::string> Tuple(const std::vector<std::string>& lines, size_t n) {
  size_t i = 12;
  for (size_t t = 0; t < n; ++t) {
    i += 2;
    while (i < lines.size() && lines[i] != "-1,0") i += 2;
  }
  std::vector<std::string> cells;
  for (i += 2; i + 1 < lines.size() && lines[i] != "-1,0"; i += 2) cells.push_back(lines[i] + "|" + lines[i + 1]);
  return cells;
}

inline size_t DataTuples(const std::vector<std::string>& lines) {
  size_t bots = 0;
  for (const std::string& l : lines) bots += l == "BOT" ? 1U : 0U;
  return bots - 13;
}
