#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/stage_driver.h"
#include "app/window_arguments.h"
#include "settings/channel_settings.h"
#include "settings/settings_location.h"
#include "qt/dialogs.h"
#include "qt/qt_settings_guard.h"
#include "qt/settings_window.h"
#include "system/ending_signals.h"
#include "system/program_arguments.h"
#include "system/program_path.h"
#include "system/utf.h"

namespace {

[[noreturn]] void NoDisplay() {
  std::fputs("quarn2dif: cannot open a window: no display\n", stderr);
  std::_Exit(1);  // a program that could not start does not report success
}

bool Named(const char* variable) {
  const char* value = std::getenv(variable);  // NOLINT(concurrency-mt-unsafe): read before any thread starts
  return value != nullptr && value[0] != '\0';
}

// While Qt connects to the display its messages wait: a failure there ends in
// one line of ours instead of Qt's page and an abort.
std::vector<std::pair<QtMsgType, QString>> g_held;

void HoldMessage(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
  if (type == QtFatalMsg) NoDisplay();
  g_held.emplace_back(type, message);
}

// --help and --version on stdout, a usage error on stderr: before any
// window, so that they work without a display.
int Answer(const WindowArguments& arguments) {
  const bool usage = arguments.Action == WindowAction::UsageError;
  const std::string bytes = Utf16ToUtf8(AnswerText(arguments));
  std::FILE* stream = usage ? stderr : stdout;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  if (usage) return 2;
  return std::fclose(stdout) == 0 && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A log's name is its bytes, whatever their encoding.
  const WindowArguments arguments = ParseWindowArguments(ProgramArguments(argc, argv));
  if (arguments.Action != WindowAction::Run) return Answer(arguments);

  // A kill, a closed session or a file-size limit during an export leaves no temporary behind.
  CatchEndingSignals();
  KeepQtFromStoringSettings();
  if (!Named("QT_QPA_PLATFORM") && !Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) NoDisplay();
  const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
  // Qt's own options are not the program's: the arguments are all logs.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication app(qtArgc, argv);
  qInstallMessageHandler(previous);
  for (const auto& [type, message] : g_held) qt_message_output(type, QMessageLogContext(), message);
  g_held.clear();
  // The desktop shell matches the window with its entry, and shows its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(QUARN2DIF_ID));
  QIcon builtIn;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    builtIn.addFile(QStringLiteral(":/icons/quarn2dif-%1.png").arg(size), QSize(size, size));
  }
  QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(QUARN2DIF_ID), builtIn));

  std::unique_ptr<SettingsWindow> window;  // on the screen until the program ends
  return RunWindowProgram(ActiveDialogs(), ChooseSettingsPath(ProgramPath()), arguments.Logs, window);
}
