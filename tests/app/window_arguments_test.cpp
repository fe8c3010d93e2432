/*
 * Tests check how ParseWindowArguments turns the window program's arguments into an action, a list
 * of logs and a problem text, and that the help, version and answer texts give a user what they
 * need. A table of cases drives the parse test: "--help" wins even after a log, an unknown option
 * becomes a usage error that quotes it, and "--" ends the options so later dashes count as logs.
 * The text tests also keep each help line within 80 columns, and check that ReflowedText joins a
 * paragraph's lines for a message box.
 */
#include "app/window_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/utf.h"

namespace {

struct ArgumentCase {
  std::vector<std::u16string> Given;
  WindowAction Action;
  std::vector<std::u16string> Logs;
  std::u16string Problem;
};

// Only the first "--" ends the options, so a second one is kept as a log. A lone "-" is taken as
// an unknown option, not as a log, and "--output-dir" is refused even after a log.
TEST(WindowArguments, LogsOptionsAndTheirEnd) {
  const ArgumentCase cases[] = {
      {{}, WindowAction::Run, {}, u""},
      {{u"a.csv", u"/card/b.csv"}, WindowAction::Run, {u"a.csv", u"/card/b.csv"}, u""},
      {{u"a.csv", u"--help", u"b.csv"}, WindowAction::Help, {}, u""},
      {{u"--version"}, WindowAction::Version, {}, u""},
      {{u"-x"}, WindowAction::UsageError, {}, u"unrecognized option '-x'"},
      {{u"a.csv", u"--output-dir"}, WindowAction::UsageError, {}, u"unrecognized option '--output-dir'"},
      {{u"-"}, WindowAction::UsageError, {}, u"unrecognized option '-'"},
      {{u"--", u"-x.csv", u"--help"}, WindowAction::Run, {u"-x.csv", u"--help"}, u""},
      {{u"a.csv", u"--", u"--"}, WindowAction::Run, {u"a.csv", u"--"}, u""},
  };
  for (const ArgumentCase& c : cases) {
    const WindowArguments parsed = ParseWindowArguments(c.Given);
    // A failed case is labelled by its first argument, or by "(none)" when it has no arguments.
    const std::string shown = c.Given.empty() ? "(none)" : Utf16ToUtf8(c.Given.front());
    EXPECT_EQ(parsed.Action, c.Action) << shown;
    EXPECT_EQ(parsed.Logs, c.Logs) << shown;
    EXPECT_EQ(parsed.Problem, c.Problem) << shown;
  }
}

TEST(WindowArguments, TextsSayWhatAUserNeeds) {
  const std::u16string help = WindowHelpText();
  EXPECT_TRUE(help.starts_with(u"Usage: quarn2dif [LOG]...\n"));
  // "--  " with two spaces finds the "--" option's own help entry, not the start of "--help".
  for (const std::u16string_view said : {u"--help", u"--version", u"--  ", u"beside each log", u"first"}) {
    EXPECT_NE(help.find(said), std::u16string::npos) << Utf16ToUtf8(std::u16string(said));
  }
  // The loop needs every line, the last one too, to end in '\n', because find must not return npos
  // there.
  for (size_t line = 0, next = 0; line < help.size(); line = next + 1) {
    next = help.find(u'\n', line);
    EXPECT_LE(next - line, 80u) << "a line wider than a terminal";
  }
  EXPECT_TRUE(VersionText(u"quarn2dif").starts_with(u"quarn2dif 0."));
  // A usage error answers with the program's name and the problem, then points to --help.
  EXPECT_EQ(AnswerText(ParseWindowArguments({u"-x"})),
            u"quarn2dif: unrecognized option '-x'\nTry 'quarn2dif --help' for more information.\n");
  EXPECT_EQ(AnswerText(ParseWindowArguments({u"--help"})), help);
}

// A message box wraps by itself in a proportional font: each paragraph is one
// line there, and the options stay one a line.
TEST(WindowArguments, AMessageBoxGetsParagraphsNotTerminalLines) {
  EXPECT_EQ(ReflowedText(u"One\nparagraph here.\n\nAnother\none.\n  --help    show\n  --version show\n"),
            u"One paragraph here.\n\nAnother one.\n  --help    show\n  --version show\n");
  const std::u16string box = ReflowedText(WindowHelpText());
  EXPECT_NE(box.find(u"Without a log it asks for one"), std::u16string::npos) << Utf16ToUtf8(box);
  EXPECT_NE(box.find(u"\n  --help      show this help and exit\n"), std::u16string::npos);
}

}  // namespace
