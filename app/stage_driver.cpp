#include "app/stage_driver.h"

#include "settings/channel_settings.h"

int RunStages(const Frontend& frontend, std::u16string_view settingsPath) {
  ProgramState state;
  ApplyDefaults(state.Table);
  const std::u16string log = frontend.ChooseLog();
  if (log.empty()) return 0;  // cancelled: nothing is read or written
  if (!OpenLog(state, log)) return 0;

  SettingsStore store;
  LoadChannelSettings(store, settingsPath, state.Table, state.Log.ColumnCount);

  // Without a window the settings are still written back, as loaded.
  frontend.RunWindow(state);

  SaveChannelSettings(store, state.Table, state.Log.ColumnCount);
  return 0;
}
