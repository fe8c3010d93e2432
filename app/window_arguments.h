// The window program's command line: logs to open at once instead of asking
// for them, or --help and --version.
#pragma once

#include <string>
#include <vector>

enum class WindowAction { Run, Help, Version, UsageError };

struct WindowArguments {
  WindowAction Action = WindowAction::Run;
  std::vector<std::u16string> Logs;  // none: the file dialog asks
  std::u16string Problem;            // a usage error's one line
};

// The arguments after the program's name. Anything starting with "-" is an
// option; after "--" every argument is a log.
WindowArguments ParseWindowArguments(const std::vector<std::u16string>& arguments);

std::u16string WindowHelpText();
// The version and licence, as program (the window's or the batch
// converter's name) answers --version.
std::u16string VersionText(std::u16string_view program);
// A usage error as the program reports it: its line, then where to look.
std::u16string UsageErrorText(const std::u16string& problem);
// What the program says for arguments that ask no run: the help, the
// version, or the usage error.
std::u16string AnswerText(const WindowArguments& arguments);
// The same text for a message box, whose font is proportional and which
// wraps lines itself: each paragraph on one line; blank lines and lines that
// start with a space (the options) stay as they are.
std::u16string ReflowedText(std::u16string_view text);
