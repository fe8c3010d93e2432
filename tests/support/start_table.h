// The channel table as a run has it before the settings are loaded: the
// defaults and the names of a header of three data columns.
#pragma once

#include "convert/channel_table.h"

inline ChannelTable StartTable() {
  ChannelTable table;
  ApplyDefaults(table);
  TakeHeaderNames(table, u"\"Time\",\"Lambda\",\"Engine speed\",\"Boost\"", 4);
  return table;
}
