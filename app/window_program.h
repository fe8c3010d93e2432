// What both window programs share around their window: the modal dialogs
// (Owner: the toolkit's window), which tests answer instead of a person, and
// the wiring of dialogs and window into one run of the stages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/stage_driver.h"

template <typename Owner>
struct WindowDialogs {
  // The file-open dialog: the chosen logs' full paths, none when cancelled.
  std::function<std::vector<std::u16string>()> ChooseLogs;
  // The colour picker, opened with colour preselected (0x00BBGGRR): the chosen
  // colour, or -1 when cancelled.
  std::function<int32_t(Owner owner, int32_t color, const std::u16string& title)> PickColor;
  // A message box; owner may be null.
  std::function<void(Owner owner, const std::u16string& message)> ShowMessage;
};

// One start of a window program: the dialog (or the logs given), the window
// Window(state) with Created() and RunUntilClosed(), which stays in window
// until the program ends, and the settings at settingsPath.
template <typename Window, typename Owner>
int RunWindowProgram(WindowDialogs<Owner>& dialogs, std::u16string_view settingsPath, std::vector<std::u16string> logs,
                     std::unique_ptr<Window>& window) {
  Frontend frontend;
  frontend.ChooseLogs = [&dialogs] { return dialogs.ChooseLogs(); };
  frontend.ShowMessage = [&dialogs](const std::u16string& message) { dialogs.ShowMessage(nullptr, message); };
  frontend.RunWindow = [&window](ProgramState& state) {
    window = std::make_unique<Window>(state);
    if (!window->Created()) return false;
    window->RunUntilClosed();
    return true;
  };
  return RunStages(frontend, settingsPath, std::move(logs));
}
