// What the batch converter needs of its system: the console or terminal, the
// interruptions, its arguments and a few questions about files. One file per
// system; the program itself (batch_main.cpp) is the same everywhere.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// For --help: where an installed copy keeps its settings, and what
// interrupts the program with 129, 130 and 143.
extern const char kInstalledSettingsPlace[];
extern const char kInterruptions[];

// The converter, with its arguments in UTF-8 (on Linux: the bytes as given).
int RunBatch(int argc, char** argv);

// A path given as an argument, as a text: on Linux its bytes kept
// losslessly; on Windows made absolute with backslashes, as the system's file
// calls need it.
std::u16string ArgumentText(const char* argument);
// What separates folders in the names the program shows and joins.
extern const char16_t kSeparator;
// Whether file names ignore case ("A.DIF" is "a.dif"), as on Windows.
extern const bool kNamesIgnoreCase;
// A file written, for the list on stdout: readable on a terminal, its exact
// name for a script that reads the list.
std::string ListedName(std::u16string_view file);
// Writes UTF-8 text to stdout or stderr (a Windows console takes it as UTF-16);
// false when it could not be written.
bool WriteText(std::FILE* stream, std::string_view text);
bool IsTerminal(std::FILE* stream);
// The width of the terminal that stderr is, 80 when unknown.
size_t TerminalColumns();
// The progress line on the terminal that stderr is: shown in place of what
// it showed before, or cleared.
void ShowProgressLine(const std::string& line);
void ClearProgressLine();

// Ctrl+C, a kill or a closed terminal removes our temporary, clears the
// progress line while progressShown is set, and ends the program: on Linux by
// that signal (a signal ignored at the start stays ignored), on Windows with
// 129, 130 or 143. A closed output is a write error, not the program's end.
void CatchInterruptions(const std::atomic<bool>* progressShown);
// While held, an interruption waits; LetInterruptionsThrough takes any that waits.
void HoldInterruptions();
void LetInterruptionsThrough();
void ReleaseInterruptions();
