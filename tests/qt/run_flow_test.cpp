/*
 * Drives RunStages from start to end with a Frontend whose callbacks play the user. ProgramRun
 * gives each test its own temporary folder, settings path and dialog scope. Start makes ChooseLogs
 * return the chosen log, or none when it is empty, and makes RunWindow build a real
 * SettingsWindow, post the test's action into its event loop and run until it closes. The tests
 * then check the exit code, the settings file, the .dif written beside the log and any messages,
 * for cancels, unreadable or oversized logs, closing and converting.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QTimer>

#include "app/stage_driver.h"
#include "system/utf.h"
#include "qt/color_swatch.h"
#include "window_harness.h"

namespace {

// One start of the program with the real window; act runs inside its event
// loop, as a user would.
struct ProgramRun {
  DialogScope Dialogs;
  TempDir Dir;
  // The settings file lives in the fresh folder, so every run starts without one unless a test
  // writes it first.
  std::string Settings = Dir.File("quarn2dif.ini");
  // Set only inside RunWindow, so a false value proves the stages stopped before any window was
  // made.
  bool WindowShown = false;

  // When windowCreated is false, RunWindow returns false at once, which tests the path where no
  // window could be made.
  int Start(const std::u16string& chosen, const std::function<void(SettingsWindow&)>& act, bool windowCreated = true) {
    Frontend frontend;
    frontend.ChooseLogs = [&] { return chosen.empty() ? std::vector<std::u16string>{} : std::vector{chosen}; };
    frontend.RunWindow = [&](ProgramState& state) {
      if (!windowCreated) return false;
      WindowShown = true;
      SettingsWindow window(state);
      // A zero-delay timer runs act only once RunUntilClosed has started the event loop, so clicks
      // and closes reach a live window.
      QTimer::singleShot(0, &window, [&] { act(window); });
      window.RunUntilClosed();
      EXPECT_TRUE(window.isVisible());  // a close does not take it off the screen
      return true;
    };
    return RunStages(frontend, Utf8ToUtf16(Settings));
  }
  std::u16string Log() const { return Utf8ToUtf16(WriteLog(Dir, "run 1.csv", {"Lambda", "Engine speed", "Boost"}, 2)); }
};

// dynamic_cast gives null when control id is not of type T.
template <typename T>
T* Find(SettingsWindow& w, int id) {
  return dynamic_cast<T*>(w.Control(id));
}

// The action of a user who closes the window without touching anything.
void CloseNow(SettingsWindow& w) { w.close(); }

// Covers every pairing of an existing or absent settings file with a cancelled choice or a missing
// log. None may show the window, create the file or rewrite it.
TEST(ProgramRun, CancelAndAMissingLogTouchNoSettings) {
  for (const bool existing : {false, true}) {
    for (const bool cancel : {true, false}) {
      ProgramRun run;
      if (existing) WriteBytes(run.Settings, "[Channel1]\nName=x");
      const std::u16string chosen = cancel ? u"" : Utf8ToUtf16(run.Dir.File("missing.csv"));
      EXPECT_EQ(run.Start(chosen, CloseNow), 0);
      EXPECT_FALSE(run.WindowShown);
      EXPECT_EQ(FileExists(run.Settings), existing);
      if (existing) {
        // The file is compared byte for byte, and its LF line ends differ from the CR LF the
        // program writes, so any rewrite would fail here.
        EXPECT_EQ(ReadBytes(run.Settings), "[Channel1]\nName=x");
      }
    }
  }
}

// Each kind of unreadable log must end the run with exit code 0 and no window or settings file. It
// must show exactly one message naming the path, and only the locked case adds the advice.
TEST(ProgramRun, ALogThatCannotBeReadEndsTheRunAsAMissingOne) {
  for (const std::string kind : {"folder", "fifo", "locked", "removed after the choice"}) {
    ProgramRun run;
    const std::string path = run.Dir.File("log.csv");
    int holder = -1;
    if (kind == "folder") mkdir(path.c_str(), 0700);
    if (kind == "fifo") mkfifo(path.c_str(), 0600);
    if (kind == "locked") {
      WriteBytes(path, "\"Time\",\"A\"\n1\n2\n");
      holder = open(path.c_str(), O_RDONLY);
      // The exclusive lock is held on this test's own descriptor for the whole run and released
      // only at the end of the iteration.
      flock(holder, LOCK_EX);
    }
    Frontend frontend;
    frontend.ChooseLogs = [&] {
      // The file exists when it is chosen and is gone before the stages read it.
      if (kind == "removed after the choice") {
        WriteBytes(path, "\"Time\",\"A\"\n1\n2\n");
        unlink(path.c_str());
      }
      return std::vector{Utf8ToUtf16(path)};
    };
    std::vector<std::u16string> messages;
    frontend.ShowMessage = [&](const std::u16string& message) { messages.push_back(message); };
    frontend.RunWindow = [&](ProgramState&) {
      run.WindowShown = true;
      return true;
    };
    EXPECT_EQ(RunStages(frontend, Utf8ToUtf16(run.Settings)), 0) << kind;
    EXPECT_FALSE(run.WindowShown) << kind;
    EXPECT_FALSE(FileExists(run.Settings)) << kind;
    // Named, as the same log given as an argument is; a log in use says what to do.
    ASSERT_EQ(messages.size(), 1u) << kind;
    EXPECT_TRUE(messages[0].starts_with(u"The log could not be read:\n" + Utf8ToUtf16(path) + u"\n\n")) << kind;
    EXPECT_EQ(messages[0].ends_with(u"Close that program, or copy the log and open the copy."), kind == "locked")
        << kind;
    if (holder >= 0) close(holder);
  }
}

TEST(ProgramRun, ALogTooLargeForMemoryEndsTheRunAsAMissingOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
  ProgramRun run;
  const std::string path = run.Dir.File("huge.csv");
  WriteHugeSparseFile(path);
  // The run happens in a child with memory growth capped at 256 << 20 bytes (256 MiB). Since
  // WindowShown changes only in the child's copy, the child folds that check into its exit code.
  const int code = RunInChild([&] {
    LimitMemoryGrowth(256ULL << 20);
    Frontend frontend;
    frontend.ChooseLogs = [&] { return std::vector{Utf8ToUtf16(path)}; };
    frontend.RunWindow = [&](ProgramState&) {
      run.WindowShown = true;
      return true;
    };
    return RunStages(frontend, Utf8ToUtf16(run.Settings)) == 0 && !run.WindowShown ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  // Only the log remains afterwards, so no settings file or export was written.
  EXPECT_EQ(FolderEntries(run.Dir.Path()), std::vector<std::string>{"huge.csv"});
}

TEST(ProgramRun, ClosingAtOnceWritesTheValuesAsLoaded) {
  ProgramRun run;
  EXPECT_EQ(run.Start(run.Log(), CloseNow), 0);
  EXPECT_TRUE(run.WindowShown);
  // With nothing changed, the written settings must equal the reference file byte for byte, and no
  // .dif appears because nothing was converted.
  EXPECT_EQ(ReadBytes(run.Settings), ReadBytes(TEST_DATA_DIR "/first_run.ini"));
  EXPECT_FALSE(FileExists(run.Dir.File("run 1.dif")));
}

TEST(ProgramRun, WithoutAWindowTheSettingsAreStillWritten) {
  ProgramRun run;
  EXPECT_EQ(run.Start(run.Log(), CloseNow, false), 0);
  EXPECT_EQ(ReadBytes(run.Settings), ReadBytes(TEST_DATA_DIR "/first_run.ini"));
}

// Closing saves the tick box and the picked colour (255) but not the text typed into control 113:
// that channel keeps the name Boost.
TEST(ProgramRun, ClosingKeepsClicksAndDropsTypedTexts) {
  ProgramRun run;
  ActiveDialogs().PickColor = [](QWidget*, int32_t, const std::u16string&) { return 255; };
  run.Start(run.Log(), [](SettingsWindow& w) {
    QTest::mouseClick(Find<QCheckBox>(w, 102), Qt::LeftButton);
    QTest::mouseClick(Find<ColorSwatch>(w, 131), Qt::LeftButton, {}, QPoint(5, 5));
    Find<QLineEdit>(w, 113)->setText(QStringLiteral("typed"));
    w.close();
  });
  const std::string ini = ReadBytes(run.Settings);
  EXPECT_NE(ini.find("[Channel1]\r\nEnabled = 1\r\nName = Lambda\r\nUnit = Lambda\r\nColor = 255\r\n"),
            std::string::npos);
  EXPECT_NE(ini.find("[Channel2]\r\nEnabled = 0\r\n"), std::string::npos);
  EXPECT_NE(ini.find("Name = Boost\r\n"), std::string::npos);
  EXPECT_EQ(ini.find("typed"), std::string::npos);
}

// Convert saves the typed name and writes "run 1.dif" beside the log, with the name's space turned
// into an underscore and its unit in brackets. VECTORS counts the data rows plus 12, so 14 means
// both rows were exported.
TEST(ProgramRun, ConvertExportsSavesAndEnds) {
  ProgramRun run;
  run.Start(run.Log(), [](SettingsWindow& w) {
    Find<QLineEdit>(w, 113)->setText(QStringLiteral("Boost 2"));
    QTest::mouseClick(w.ConvertButton(), Qt::LeftButton);  // the program ends by itself
  });
  EXPECT_NE(ReadBytes(run.Settings).find("Name = Boost 2\r\n"), std::string::npos);
  const std::string dif = ReadBytes(run.Dir.File("run 1.dif"));
  EXPECT_NE(dif.find("\"Boost_2 (kPa)\""), std::string::npos);
  EXPECT_NE(dif.find("VECTORS\r\n0,14\r\n"), std::string::npos);
}

// A 40000-character name read from the settings must appear whole in the export and be saved back
// in the " = " form with CR LF.
TEST(ProgramRun, TextsOfAnyLengthSurviveConvert) {
  ProgramRun run;
  const std::string name(40000, 'n');
  WriteBytes(run.Settings, "[Channel1]\nName = " + name + "\n");
  run.Start(run.Log(), [](SettingsWindow& w) { QTest::mouseClick(w.ConvertButton(), Qt::LeftButton); });
  EXPECT_NE(ReadBytes(run.Dir.File("run 1.dif")).find("\"" + name + "\""), std::string::npos);
  EXPECT_NE(ReadBytes(run.Settings).find("Name = " + name + "\r\n"), std::string::npos);
}

}  // namespace
