// The program's stages, from the defaults to the saved settings.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_state.h"

// What the stages need from the desktop.
struct Frontend {
  // The file-open dialog: the chosen paths, none when cancelled.
  std::function<std::vector<std::u16string>()> ChooseLogs;
  // Shows the settings window and runs its event loop until a close event;
  // false when no window could be created.
  std::function<bool(ProgramState&)> RunWindow;
  // A message before the program ends without a window.
  std::function<void(const std::u16string& message)> ShowMessage;
};

// Runs one start of the program with the logs of its command line (none:
// the dialog asks); the exit code, 0 on every path.
int RunStages(const Frontend& frontend, std::u16string_view settingsPath, std::vector<std::u16string> logs = {});
