#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "app/stage_driver.h"
#include "app/window_arguments.h"
#include "settings/channel_settings.h"
#include "settings/settings_location.h"
#include "win32/dialogs.h"
#include "win32/settings_window.h"
#include "system/program_arguments.h"
#include "system/program_path.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
  // Logs dragged onto the program or its shortcut, sent to it or opened with it.
  WindowArguments arguments = ParseWindowArguments(ProgramArguments(0, nullptr));
  for (std::u16string& log : arguments.Logs) log = ArgumentPath(log);
  // No console: --help, --version and a usage error answer in a message box.
  if (arguments.Action != WindowAction::Run) {
    const bool usage = arguments.Action == WindowAction::UsageError;
    const std::u16string text = ReflowedText(AnswerText(arguments));
    const UINT icon = usage ? UINT{MB_ICONWARNING} : UINT{MB_ICONINFORMATION};
    MessageBoxW(nullptr, std::wstring(text.begin(), text.end()).c_str(), L"quarn2dif", MB_OK | icon);
    return usage ? 2 : 0;
  }
  // The file dialog is a shell dialog: it wants COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  std::unique_ptr<SettingsWindow> window;  // on the screen until the program ends
  RunWindowProgram(ActiveDialogs(), ChooseSettingsPath(ProgramPath()), arguments.Logs, window);
  window.reset();
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
