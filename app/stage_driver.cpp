#include "app/stage_driver.h"

#include <utility>

#include "app/several_logs.h"
#include "settings/channel_settings.h"
#include "system/path_text.h"

namespace {

std::u16string NoLogMessage(const std::vector<LogProblem>& problems) {
  if (problems.size() == 1) {
    constexpr std::u16string_view kRead = u"cannot be read: ";
    std::u16string reason = problems[0].Reason;
    if (reason.starts_with(kRead)) reason.erase(0, kRead.size());
    // The commonest case on Windows: the logging program still holds its log.
    if (reason == u"in use by another program") {
      reason =
          u"Another program has it open, perhaps the logging program. Close that program, or copy the log "
          u"and open the copy.";
    }
    return u"The log could not be read:\n" + ReadablePath(problems[0].File) + u"\n\n" + reason;
  }
  ProgramState none;
  return NotConvertedMessage(none, problems);
}

}  // namespace

int RunStages(const Frontend& frontend, std::u16string_view settingsPath, std::vector<std::u16string> logs) {
  ProgramState state;
  ApplyDefaults(state.Table);
  if (logs.empty()) logs = frontend.ChooseLogs();
  if (logs.empty()) return 0;  // cancelled: nothing is read or written
  if (!OpenLogs(state, logs)) {
    // Every log that cannot be read is named, chosen in the dialog or given:
    // ending in silence would look like a success.
    if (frontend.ShowMessage) frontend.ShowMessage(NoLogMessage(state.LeftOut));
    return 0;
  }

  SettingsStore store;
  LoadChannelSettings(store, settingsPath, state.Table, state.Log.ColumnCount);
  if (!store.Refused.empty() && frontend.ShowMessage) {
    frontend.ShowMessage(u"The settings file is left alone, and the defaults are used:\n" + ReadablePath(settingsPath) +
                         u"\n\n" + store.Refused);
  }

  // Without a window the settings are still written back, as loaded.
  frontend.RunWindow(state);

  std::u16string why;
  if (!SaveChannelSettings(store, state.Table, state.Log.ColumnCount, &why) && frontend.ShowMessage) {
    frontend.ShowMessage(u"The settings could not be saved:\n" + ReadablePath(settingsPath) + u"\n\n" + why);
  }
  return 0;
}
