// Rows of a log made and read as texts, for tests that build a log in memory.
#pragma once

#include <string>
#include <string_view>

#include "convert/log_rows.h"
#include "system/utf.h"

inline void AppendRow(RowList& rows, std::u16string_view text) {
  const std::string utf8 = Utf16ToUtf8(text);
  rows.Bytes.append(utf8.data(), utf8.size());
  rows.Ends.push_back(rows.Bytes.size());
}
