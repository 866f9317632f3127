// Settings from files and the command line, through the game's argument parser.

#include "runtime/options.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/settings/settings.h"

namespace {

// Constructing an eng::Setting declares its key in the registry, so these are known to the parser
// before any test runs. Both ends of the range are allowed: the error for 0 reads "1 to 10000".
const eng::Setting<int> kWidth{"test.width", 640, "a test width", {.min = 1, .max = 10000}};
const eng::Setting<float> kSpeed{"test.speed", 1.5f, "a test speed"};
const eng::Setting<std::string> kTitle{"test.title", "untitled", "a test title"};
const eng::Setting<std::string> kMode{"test.mode", "a", "a test mode", {.choices = {"a", "b"}}};
const eng::Setting<bool> kVerbose{"test.verbose", false, "a test flag"};

/// A settings file in the temp folder, removed at the end.
struct SettingsFile {
  // The process id and the counter give each file its own path, so one test can hold several at
  // once. The stream is a temporary: it is flushed and closed at the end of its statement, before
  // a test reads the file.
  explicit SettingsFile(const std::string& text) {
    path = (std::filesystem::temp_directory_path() /
            ("settings-test-" + std::to_string(getpid()) + "-" + std::to_string(++count) + ".cfg"))
               .string();
    std::ofstream(path) << text;
  }
  ~SettingsFile() { std::remove(path.c_str()); }
  std::string path;
  static inline int count = 0;
};

TEST(Settings, FileThenCommandLineWithDefaultsForTheRest) {
  // Besides plain pairs, the text holds a comment, an empty line, space around a key and a quoted
  // value, all of which the reader has to accept.
  SettingsFile file(
      "# a comment\n"
      "\n"
      "test.width = 800\n"
      "  test.title =   \"  spaced title  \"  \n"
      "test.verbose = yes\n"
      "test.speed = 2.25\n");
  runtime::Options o;
  std::string error;
  // --set comes first on the line but wins over the file; --prefs sets the store's file.
  ASSERT_TRUE(runtime::ParseOptions({"--set", "test.width=1024", "--settings", file.path, "--prefs",
                                     "/tmp/somewhere/p.db", "--set", "test.mode=b"},
                                    o, error))
      << error;
  eng::Settings s(o.settings);
  EXPECT_EQ(s.Get(kWidth), 1024);
  // Space outside the quotes is dropped, while the two spaces on each side inside them belong to
  // the value.
  EXPECT_EQ(s.Get(kTitle), "  spaced title  ");
  EXPECT_TRUE(s.Get(kVerbose));
  EXPECT_FLOAT_EQ(s.Get(kSpeed), 2.25f);
  EXPECT_EQ(s.Get(kMode), "b");
  // --prefs ends up among the same setting values as --set, so the store finds its path through
  // the Settings object alone.
  EXPECT_EQ(eng::Prefs::PathFromSettings(&s), "/tmp/somewhere/p.db");

  // With no values given, Get falls back to the default of each declaration, and IsGiven tells
  // such a default from a value somebody set.
  eng::Settings defaults;
  EXPECT_EQ(defaults.Get(kWidth), 640);
  EXPECT_EQ(defaults.Get(kTitle), "untitled");
  EXPECT_FALSE(defaults.IsGiven("test.width"));
  // The usage text lists the declared settings.
  EXPECT_NE(runtime::UsageText("scopeshot").find("test.width"), std::string::npos);
}

TEST(Settings, UnknownKeysAndBadValuesAreClearErrors) {
  SettingsFile typo("test.width = 5\n\ntest.widht = 6\n");
  SettingsFile noEquals("test.width 5\n");
  SettingsFile badValue("test.speed = fast\n");
  // The error is searched for as a part of the message, so a case may leave out the prefix, as
  // several of the --set cases do.
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // 99999999999 does not fit an int, so it is reported as not being a whole number, while 0 parses
  // and then fails the range check. The misspelt test.widht is close enough to a declared key to
  // get a suggestion; nothing.like.it gets none.
  const std::vector<Case> cases = {
      {{"--settings", typo.path},
       typo.path + ":3: unknown setting \"test.widht\" (did you mean \"test.width\"?)"},
      {{"--settings", noEquals.path},
       noEquals.path + ":1: expected key = value, not \"test.width 5\""},
      {{"--settings", badValue.path},
       badValue.path + ":1: test.speed: expected a number, not \"fast\""},
      {{"--settings", "/no/such/file.cfg"}, "cannot read settings file \"/no/such/file.cfg\""},
      {{"--set", "nothing.like.it=1"}, "--set: unknown setting \"nothing.like.it\""},
      {{"--set", "test.width"}, "--set: expected key=value, not \"test.width\""},
      {{"--set", "test.width=wide"}, "--set: test.width: expected a whole number, not \"wide\""},
      {{"--set", "test.width=0"}, "--set: test.width: 0 is out of range (1 to 10000)"},
      {{"--set", "test.width=99999999999"}, "test.width: expected a whole number"},
      {{"--set", "test.speed=nan"}, "test.speed: expected a number, not \"nan\""},
      {{"--set", "test.verbose=maybe"}, "test.verbose: expected true or false, not \"maybe\""},
      {{"--set", "test.mode=c"}, "test.mode: \"c\" is not one of \"a\", \"b\""},
      {{"--set"}, "--set needs key=value"},
      {{"--prefs", ""}, "--prefs needs a file"},
      {{"--record"}, "--record needs a file"},
      {{"--replay", ""}, "--replay needs a file"},
      {{"--autoplay", "--replay", "run.json"},
       "--replay plays a recording without the autoplay player"},
  };
  for (const Case& c : cases) {
    // The lone "--set" and "--record" cases have no second argument, hence the size check before
    // args[1].
    SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
    runtime::Options o;
    std::string error;
    EXPECT_FALSE(runtime::ParseOptions(c.args, o, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// A settings file is read against a line and a size cap, never held whole: a wrong path to a
// device or a huge file ends with a clear error.
TEST(Settings, LinesAndFilesPastTheirCapsAreErrorsAndEndlessFilesAreNotReadWhole) {
  // "test.title = " is 13 bytes, so with the cap of 4096 the title gets 4083 and the whole line is
  // exactly at the cap. The newline is not counted.
  const std::string title(eng::kMaxSettingsLineBytes - std::string("test.title = ").size(), 't');
  {
    // A line of exactly the cap, and a last line without its newline, are read.
    SettingsFile atCap("test.title = " + title + "\ntest.width = 77");
    eng::SettingValues values;
    std::string error;
    ASSERT_TRUE(values.LoadFile(atCap.path, error)) << error;
    eng::Settings s(values);
    EXPECT_EQ(s.Get(kTitle), title);
    EXPECT_EQ(s.Get(kWidth), 77);
  }
  SettingsFile longLine("test.width = 5\ntest.title = " + title + "x\n");
  // Each line is 23 bytes, so the loop stops at 45591 lines or 1048593 bytes, 17 past the file
  // cap. The lines themselves are far below the line cap, so only the file cap can end the read.
  std::string comments;
  while (comments.size() <= eng::kMaxSettingsFileBytes) comments += "# a short comment line\n";
  SettingsFile huge(comments);
  struct Case {
    std::string path;
    std::string error;
  };
  // /dev/zero never gives a newline, so its first line reaches the line cap long before the file
  // cap matters.
  const Case cases[] = {
      {longLine.path, longLine.path + ":2: line longer than 4096 bytes"},
      {huge.path, "settings file \"" + huge.path + "\" is larger than 1048576 bytes"},
      {"/dev/zero", "/dev/zero:1: line longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // ru_maxrss is a peak that does not go down again, so the difference between the two readings
    // is the growth this case caused.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    runtime::Options o;
    std::string error;
    EXPECT_FALSE(runtime::ParseOptions({"--settings", c.path}, o, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Bound: the peak resident size grows by less than 64 MiB (kilobytes here); reading an
    // endless file whole would take all memory.
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);
  }
}

// Failed assertions, recorded instead of stopping the program.
std::vector<eng::AssertFailure>& Failures() {
  // The assert handler is a plain function pointer and cannot carry state, so the failures are
  // kept in this static list.
  static std::vector<eng::AssertFailure> failures;
  return failures;
}
// Returning normally lets the code after the failed assertion run on, which the test needs in
// order to look at the registry afterwards.
void RecordFailure(const eng::AssertFailure& f) {
  Failures().push_back(f);
}

TEST(Settings, AKeyDeclaredTwiceReachesTheAssertHandlerAndTheFirstDeclarationStays) {
  // The list lives as long as the program, so entries of an earlier run of the test must go before
  // the size is checked.
  Failures().clear();
  const eng::AssertHandler previous = eng::SetAssertHandler(&RecordFailure);
  { const eng::Setting<int> again{"test.width", 5, "the same key again", {.min = 0, .max = 3}}; }
  // SetAssertHandler returns the handler it replaces, so this line restores the old one and checks
  // that the recorder was still in place. It comes before the ASSERT lines, so leaving the test
  // early cannot leave the recorder installed.
  EXPECT_EQ(eng::SetAssertHandler(previous), &RecordFailure);

  ASSERT_EQ(Failures().size(), 1u);
  const eng::AssertFailure& f = Failures()[0];
  EXPECT_STREQ(f.condition, "added");
  EXPECT_STREQ(f.message, "a setting key is declared twice");
  EXPECT_NE(std::string(f.file).find("settings.cpp"), std::string::npos);
  EXPECT_GT(f.line, 0);

  // Still running, with the first declaration: its default, help and limits.
  const eng::SettingDecl* d = eng::SettingRegistry::Get().Find("test.width");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->defaultText, "640");
  EXPECT_EQ(d->help, "a test width");
  // The repeated declaration had the default 5 and the range 0 to 3. Reading 640 here, and
  // accepting 800 below, shows that neither replaced the first.
  EXPECT_EQ(eng::Settings().Get(kWidth), 640);
  runtime::Options o;
  std::string error;
  EXPECT_TRUE(runtime::ParseOptions({"--set", "test.width=800"}, o, error)) << error;
}

TEST(Settings, TheDefaultAssertHandlerNamesThePlaceAndStopsOnlyDebugBuilds) {
  // The key is already declared by kWidth, so each call of this lambda fails the assertion once.
  const auto declareTwice = [] { const eng::Setting<int> again{"test.width", 5, "again"}; };
#ifdef NDEBUG
  eng::LogCapture log;
  // The expected error is kept off the test's output; the capture still receives it.
  const bool echo = eng::log::SetEchoToStderr(false);
  declareTwice();
  eng::log::SetEchoToStderr(echo);
  EXPECT_TRUE(log.Contains("assertion failed: added: a setting key is declared twice (",
                           eng::LogLevel::Error))
      << log.Text();
  EXPECT_TRUE(log.Contains("settings.cpp:")) << log.Text();
#else
  // The statement runs in a child process, so the stop ends only that child and the message is
  // matched against its error output.
  EXPECT_DEATH(declareTwice(), "assertion failed: added: a setting key is declared twice");
#endif
}

}  // namespace
