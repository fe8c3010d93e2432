/*
 * Turns the window program's arguments into an action and builds the texts it answers with.
 * ParseWindowArguments returns at the first option it does not accept, so a later --help is never
 * seen. AnswerText then picks the help, the version or the usage error, and ReflowedText recasts
 * such a text for a message box.
 */
#include "app/window_arguments.h"

WindowArguments ParseWindowArguments(const std::vector<std::u16string>& arguments) {
  WindowArguments parsed;
  bool onlyLogs = false;
  for (const std::u16string& argument : arguments) {
    // Any argument that does not begin with '-' is a log, even an empty one. A lone '-' falls
    // through to the usage error.
    if (onlyLogs || argument.empty() || argument[0] != u'-') {
      parsed.Logs.push_back(argument);
    } else if (argument == u"--") {
      onlyLogs = true;
    } else if (argument == u"--help") {
      // Logs gathered before are dropped: help and version are answered alone.
      return {WindowAction::Help, {}, {}};
    } else if (argument == u"--version") {
      return {WindowAction::Version, {}, {}};
    } else {
      return {WindowAction::UsageError, {}, u"unrecognized option '" + argument + u"'"};
    }
  }
  return parsed;
}

// One line of the text a line of the code.
// clang-format off
std::u16string WindowHelpText() {
  return u"Usage: quarn2dif [LOG]...\n"
         u"Converts Quarn logs into DIF files, written beside each log. Without a log it\n"
         u"asks for one or several in a file dialog; with logs it opens the settings\n"
         u"window for them at once.\n"
         u"\n"
         u"Several logs are converted in one go with the channels of the first: a log\n"
         u"whose columns are not the first's, or that cannot be read, is left out and\n"
         u"named in one message at the end.\n"
         u"\n"
         u"  --help      show this help and exit\n"
         u"  --version   show the version and licence and exit\n"
         u"  --          take every later argument as a log, even one starting with '-'\n";
}

std::u16string VersionText(std::u16string_view program) {
  return std::u16string(program) + u" " QUARN2DIF_VERSION u"\n"
         u"Copyright (c) the quarn2dif developers\n"
         u"License: MIT <https://opensource.org/licenses/MIT>\n"
         u"This is free software: you are free to change and redistribute it.\n"
         u"There is NO WARRANTY, to the extent permitted by law.\n";
}
// clang-format on

std::u16string UsageErrorText(const std::u16string& problem) {
  return u"quarn2dif: " + problem + u"\nTry 'quarn2dif --help' for more information.\n";
}

std::u16string ReflowedText(std::u16string_view text) {
  std::u16string flowed;
  bool inParagraph = false;
  while (!text.empty()) {
    const size_t end = text.find(u'\n');
    const std::u16string_view line = text.substr(0, end);
    // Without a final newline, find gives npos and the whole rest is the last line, so the loop
    // ends after it.
    text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + 1);
    // A line that starts with a space is a line of its own: an option and what it does.
    const bool prose = !line.empty() && line.front() != u' ';
    // Joins two prose lines by turning the newline appended after the first into a space: "a\nb\n"
    // gives "a b\n". Blank and indented lines are not prose, so they end a paragraph and keep
    // their breaks.
    if (inParagraph && prose) {
      flowed.back() = u' ';
    }
    flowed += line;
    flowed += u'\n';
    inParagraph = prose;
  }
  return flowed;
}

std::u16string AnswerText(const WindowArguments& arguments) {
  switch (arguments.Action) {
    case WindowAction::Help:
      return WindowHelpText();
    case WindowAction::Version:
      return VersionText(u"quarn2dif");
    case WindowAction::UsageError:
      return UsageErrorText(arguments.Problem);
    case WindowAction::Run:
      break;
  }
  // Run asks no answer, so it gets the empty text.
  return {};
}
