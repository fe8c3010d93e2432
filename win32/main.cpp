#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "app/stage_driver.h"
#include "settings/channel_settings.h"
#include "settings/settings_location.h"
#include "win32/dialogs.h"
#include "win32/settings_window.h"
#include "system/program_path.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The file dialog is a shell dialog: it wants COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  std::unique_ptr<SettingsWindow> window;  // on the screen until the program ends
  Frontend frontend;
  frontend.ChooseLog = [] { return ActiveDialogs().ChooseLog(); };
  frontend.RunWindow = [&window](ProgramState& state) {
    window = std::make_unique<SettingsWindow>(state);
    if (!window->created()) return false;
    window->RunUntilClosed();
    return true;
  };
  RunStages(frontend, ChooseSettingsPath(ProgramPath()));
  window.reset();
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
