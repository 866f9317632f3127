// The preferences store: typed values with defaults, deletes, one commit per frame, files that
// are not ours, durability when the process is killed at any moment, and a file that another
// process holds locked.

#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/settings/settings.h"
#include "tests/support/services_world.h"

namespace fs = std::filesystem;

namespace {

/// A fresh folder, removed with its contents at the end.
struct TempDir {
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string File(const std::string& name) const { return (fs::path(path) / name).string(); }
  std::string path;
};

/// Reads one stored value through a connection of its own, as text ("" when absent).
std::optional<std::string> Stored(const std::string& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<std::string> out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(s) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

std::string IntegrityCheck(const std::string& file) {
  sqlite3* db = nullptr;
  std::string out = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    else
      out = sqlite3_errmsg(db);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

void Exec(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(Prefs, TypedValuesDefaultsAndReadsOfAnotherType) {
  test::QuietLog quiet;
  TempDir dir;
  const std::string file = dir.File("prefs.db");
  const std::string tricky = "it's; DROP TABLE prefs; --";
  {
    eng::Prefs p(file);
    ASSERT_TRUE(p.persistent()) << p.openError();
    p.SetInt("level", 7);
    p.SetFloat("volume", 2.0f);  // integral, still a float
    p.SetString("name", "狙击手");
    p.SetString("empty", "");
    p.SetString("digits", "3");
    p.SetInt("retyped", 1);
    p.SetString("retyped", "now text");
    p.SetInt(tricky, -5);
    p.SetInt("big", 2147483647);
  }
  // Read back after a reopen: the store on disk keeps each value's type.
  eng::Prefs p(file);
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    const char* asText;
    bool has;
  };
  // Defaults used: 11, 0.5, "dflt".
  for (const Case& c :
       {Case{"level", 7, 0.5f, "dflt", true}, Case{"volume", 11, 2.0f, "dflt", true},
        Case{"name", 11, 0.5f, "狙击手", true}, Case{"empty", 11, 0.5f, "", true},
        Case{"digits", 11, 0.5f, "3", true}, Case{"retyped", 11, 0.5f, "now text", true},
        Case{"big", 2147483647, 0.5f, "dflt", true}, Case{"absent", 11, 0.5f, "dflt", false}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(p.GetInt(c.key, 11), c.asInt);
    EXPECT_FLOAT_EQ(p.GetFloat(c.key, 0.5f), c.asFloat);
    EXPECT_EQ(p.GetString(c.key, "dflt"), c.asText);
    EXPECT_EQ(p.HasKey(c.key), c.has);
  }
  EXPECT_EQ(p.GetInt(tricky), -5);
  EXPECT_EQ(p.GetInt("absent"), 0);  // the default default
  EXPECT_TRUE(quiet.log.lines().empty()) << quiet.log.Text();
}

TEST(Prefs, DeleteKeyAndDeleteAll) {
  TempDir dir;
  const std::string file = dir.File("prefs.db");
  {
    eng::Prefs p(file);
    p.SetInt("a", 1);
    p.SetInt("b", 2);
    p.SetString("c", "three");
    ASSERT_TRUE(p.Save());
    p.DeleteKey("a");
    EXPECT_FALSE(p.HasKey("a"));
    EXPECT_EQ(p.GetInt("a", -1), -1);
    ASSERT_TRUE(p.Save());
    EXPECT_FALSE(Stored(file, "a"));
    EXPECT_EQ(Stored(file, "b"), "2");
    // Delete all, then a write in the same frame: only that write is left.
    p.DeleteAll();
    p.SetInt("after", 9);
    EXPECT_FALSE(p.HasKey("b"));
  }
  eng::Prefs p(file);
  EXPECT_FALSE(p.HasKey("b"));
  EXPECT_FALSE(p.HasKey("c"));
  EXPECT_EQ(p.GetInt("after"), 9);
}

// Writes from game hooks, to see when they reach the file.
class PrefsWriter : public eng::Component {
  ENGINE_COMPONENT(PrefsWriter, eng::Component)

 public:
  int value = 0;
  void Update() override {
    if (value) world().service<eng::Prefs>()->SetInt("updated", value);
  }
  void OnDestroy() override { world().service<eng::Prefs>()->SetInt("destroyed", 1); }
};

ENGINE_REGISTER(PrefsWriter)
void PrefsWriter::Reflect(eng::TypeBuilder<PrefsWriter>&) {}

TEST(Prefs, EveryWriteOfAFrameIsInTheFileWhenTheFrameEnds) {
  TempDir dir;
  const std::string file = dir.File("prefs.db");
  eng::World world;
  eng::Prefs& prefs = world.AddService<eng::Prefs>(file);
  auto* w = world.CreateObject("Writer")->AddComponent<PrefsWriter>();
  w->value = 5;
  world.Frame(1.0 / 60);
  EXPECT_EQ(Stored(file, "updated"), "5");

  // Written between frames: pending until the end of the next frame.
  prefs.SetInt("between", 1);
  EXPECT_FALSE(Stored(file, "between"));
  EXPECT_TRUE(prefs.dirty());
  world.Frame(1.0 / 60);
  EXPECT_EQ(Stored(file, "between"), "1");
  EXPECT_FALSE(prefs.dirty());

  // Written by a destroy hook at the end of the frame: still in that frame's commit.
  eng::Destroy(w->gameObject());
  world.Frame(1.0 / 60);
  EXPECT_EQ(Stored(file, "destroyed"), "1");

  // Save commits at once.
  prefs.SetString("saved", "now");
  ASSERT_TRUE(prefs.Save());
  EXPECT_EQ(Stored(file, "saved"), "now");
}

TEST(Prefs, AFileThatIsNotOursIsLeftAloneAndTheRunGoesOnInMemory) {
  TempDir dir;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"text file",
       [](const std::string& f) { std::ofstream(f) << std::string(2000, 'x') << "\n"; },
       "not a preferences store (not a database)"},
      {"another program's database",
       [](const std::string& f) { Exec(f, "CREATE TABLE accounts (id INTEGER, name TEXT)"); },
       "not a preferences store of this game"},
      {"another application id",
       [](const std::string& f) { Exec(f, "PRAGMA application_id = 42"); },
       "not a preferences store of this game"},
      {"a later format",
       [](const std::string& f) {
         Exec(f,
              "PRAGMA application_id = 1397977202; PRAGMA user_version = 9;"
              "CREATE TABLE prefs (key TEXT PRIMARY KEY, value)");
       },
       "another version of the game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::QuietLog quiet;
    const std::string file = dir.File(std::string(c.name) + ".db");
    c.make(file);
    const std::string before = ReadBytes(file);
    {
      eng::World world;
      eng::Prefs& p = world.AddService<eng::Prefs>(file);
      EXPECT_FALSE(p.persistent());
      EXPECT_NE(p.openError().find(c.says), std::string::npos) << p.openError();
      p.SetInt("level", 3);
      world.RunFrames(3);
      EXPECT_EQ(p.GetInt("level"), 3);
      EXPECT_TRUE(p.Save());
    }
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(quiet.log.Count("preferences are kept in memory for this run only"), 1);
    EXPECT_TRUE(quiet.log.Contains(file, eng::LogLevel::Error));
  }
  // A folder that cannot be made.
  test::QuietLog quiet;
  std::ofstream(dir.File("plain")) << "a file";
  eng::Prefs p(dir.File("plain") + "/prefs.db");
  EXPECT_FALSE(p.persistent());
  EXPECT_NE(p.openError().find("cannot make its folder"), std::string::npos);
}

TEST(Prefs, PathComesFromTheSettingOrTheUsersDataFolder) {
  eng::SettingValues values;
  std::string error;
  eng::Settings none;
  EXPECT_EQ(eng::Prefs::PathFromSettings(&none), eng::UserDataFolder() + "/prefs.db");
  ASSERT_TRUE(values.Set(eng::kPrefsPathKey, "/tmp/elsewhere/p.db", error)) << error;
  eng::Settings given(values);
  EXPECT_EQ(eng::Prefs::PathFromSettings(&given), "/tmp/elsewhere/p.db");

  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(eng::UserDataFolder(), "/data/home/ScopeShot");
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

/// Another process that holds the store's file write-locked: forked before the test opens its
/// own connection (a connection must not cross a fork), it opens the file on Lock(), starts an
/// immediate transaction that writes "other" = 42, and commits it on Release().
class LockHolder {
 public:
  explicit LockHolder(const std::string& file) {
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);
      close(toParent[0]);
      Run(file, toChild[0], toParent[1]);
    }
    close(toChild[0]);
    close(toParent[1]);
    out_ = toChild[1];
    in_ = toParent[0];
  }
  ~LockHolder() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
  }

  /// True once the other process holds the lock.
  bool Lock() {
    char c = 'G', reply = 0;
    return pid_ > 0 && write(out_, &c, 1) == 1 && read(in_, &reply, 1) == 1 && reply == 'L';
  }
  /// Commits the other process's transaction; true when it ended well.
  bool Release() {
    char c = 'R';
    if (pid_ <= 0 || write(out_, &c, 1) != 1) return false;
    int status = 0;
    const bool ended = waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  [[noreturn]] static void Run(const std::string& file, int in, int out) {
    char c = 0;
    if (read(in, &c, 1) != 1) _exit(1);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db,
                     "BEGIN IMMEDIATE; INSERT INTO prefs (key, value) VALUES ('other', 42) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      c = 'F';
      if (write(out, &c, 1) != 1) _exit(2);
      _exit(2);
    }
    c = 'L';
    if (write(out, &c, 1) != 1) _exit(3);
    if (read(in, &c, 1) != 1) _exit(4);
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(rc == SQLITE_OK ? 0 : 5);
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
};

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(PrefsLocked, FramesNeverWaitForALockedFileAndEveryChangeLandsWhenItIsFree) {
  test::QuietLog quiet;
  TempDir dir;
  const std::string file = dir.File("prefs.db");
  LockHolder other(file);
  eng::World world;
  eng::Prefs& p = world.AddService<eng::Prefs>(file);
  ASSERT_TRUE(p.persistent()) << p.openError();
  p.SetInt("level", 1);
  p.SetString("gone", "deleted while locked");
  world.Frame(1.0 / 60);
  ASSERT_EQ(Stored(file, "level"), "1");
  ASSERT_TRUE(other.Lock());

  // An explicit save gives up after its bounded wait (250 ms; bound here 2 s).
  p.SetInt("level", 2);
  Clock::time_point start = Clock::now();
  EXPECT_FALSE(p.Save());
  EXPECT_LT(SecondsSince(start), 2.0);

  // 60 frames of writes with the file locked, 25 ms apart: 1.5 s of real time, so the end of a
  // frame tries the file again several times. A frame that waited for the lock would take at
  // least 250 ms; the bounds are 200 ms for the slowest frame and 2 s for all of them.
  double slowest = 0, total = 0;
  for (int i = 1; i <= 60; ++i) {
    p.SetInt("frame", i);
    p.SetString("name", "frame " + std::to_string(i));
    if (i == 20) p.DeleteKey("gone");
    start = Clock::now();
    world.Frame(1.0 / 60);
    const double took = SecondsSince(start);
    slowest = std::max(slowest, took);
    total += took;
    ASSERT_EQ(p.GetInt("frame"), i);  // reads come from memory
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_LT(slowest, 0.2);
  EXPECT_LT(total, 2.0);
  // A save while the store knows of the lock does not wait again (bound 1 s, not 250 ms).
  start = Clock::now();
  EXPECT_FALSE(p.Save());
  EXPECT_LT(SecondsSince(start), 1.0);
  EXPECT_TRUE(p.dirty());
  EXPECT_EQ(Stored(file, "level"), "1");
  EXPECT_FALSE(Stored(file, "frame"));
  // Said once by the frames (a warning) and once by the saves (an error: their callers wanted
  // the file written now).
  EXPECT_EQ(quiet.log.Count("locked by another program"), 2) << quiet.log.Text();
  EXPECT_TRUE(quiet.log.Contains("locked by another program", eng::LogLevel::Warning));
  EXPECT_TRUE(quiet.log.Contains("locked by another program", eng::LogLevel::Error));

  // Once the other process lets go, a later frame writes everything (a retry every 0.5 s of
  // real time; bound 10 s).
  ASSERT_TRUE(other.Release());
  start = Clock::now();
  while (p.dirty() && SecondsSince(start) < 10.0) {
    world.Frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(p.dirty());
  EXPECT_EQ(quiet.log.Count("the waiting changes are written"), 1) << quiet.log.Text();
  EXPECT_EQ(quiet.log.Count("locked by another program"), 2) << quiet.log.Text();

  // A fresh store finds every value, the other process's as well.
  eng::Prefs fresh(file);
  EXPECT_EQ(fresh.GetInt("level"), 2);
  EXPECT_EQ(fresh.GetInt("frame"), 60);
  EXPECT_EQ(fresh.GetString("name"), "frame 60");
  EXPECT_FALSE(fresh.HasKey("gone"));
  EXPECT_EQ(fresh.GetInt("other"), 42);
  EXPECT_EQ(IntegrityCheck(file), "ok");
}

TEST(PrefsLocked, AStoreDestroyedWhileTheFileIsLockedNamesWhatItCouldNotWrite) {
  test::QuietLog quiet;
  TempDir dir;
  const std::string file = dir.File("prefs.db");
  LockHolder other(file);
  {
    auto p = std::make_unique<eng::Prefs>(file);
    ASSERT_TRUE(p->persistent()) << p->openError();
    p->SetInt("kept", 1);
    ASSERT_TRUE(p->Save());
    ASSERT_TRUE(other.Lock());
    p->DeleteKey("kept");
    for (int i = 0; i < 25; ++i) p->SetInt("lost" + std::to_string(i), i);
    // Quitting waits for the lock a bounded time (1 s; bound here 5 s).
    const Clock::time_point start = Clock::now();
    p.reset();
    EXPECT_LT(SecondsSince(start), 5.0);
  }
  EXPECT_EQ(quiet.log.Count("these changes are lost"), 1) << quiet.log.Text();
  EXPECT_EQ(quiet.log.Count("wait in memory"), 0) << quiet.log.Text();
  EXPECT_TRUE(quiet.log.Contains("these changes are lost", eng::LogLevel::Error));
  EXPECT_TRUE(quiet.log.Contains("\"kept\""));
  EXPECT_TRUE(quiet.log.Contains("and 6 more"));  // 26 changes, 20 named
  ASSERT_TRUE(other.Release());

  // The file holds what was committed before, and the other process's write, whole.
  EXPECT_EQ(IntegrityCheck(file), "ok");
  eng::Prefs fresh(file);
  EXPECT_EQ(fresh.GetInt("kept"), 1);
  EXPECT_FALSE(fresh.HasKey("lost0"));
  EXPECT_EQ(fresh.GetInt("other"), 42);
}

TEST(PrefsLocked, DeleteAllNowEmptiesTheFileAtOnceOrChangesNothingAndASealedStoreTakesNoWrites) {
  test::QuietLog quiet;
  TempDir dir;
  const std::string file = dir.File("prefs.db");
  LockHolder other(file);
  {
    eng::World world;
    eng::Prefs& p = world.AddService<eng::Prefs>(file);
    ASSERT_TRUE(p.persistent()) << p.openError();
    p.SetInt("level", 4);
    p.SetString("name", "kept");
    ASSERT_TRUE(p.Save());
    p.SetInt("pending", 1);  // not committed yet
    ASSERT_TRUE(other.Lock());

    // Locked: nothing changes, in memory or in the file, and the change that waited still waits.
    EXPECT_FALSE(p.DeleteAllNow());
    EXPECT_TRUE(
        quiet.log.Contains("cannot write the deletion of every value", eng::LogLevel::Error))
        << quiet.log.Text();
    EXPECT_EQ(p.GetInt("level"), 4);
    EXPECT_EQ(p.GetString("name"), "kept");
    EXPECT_EQ(p.GetInt("pending"), 1);
    ASSERT_TRUE(other.Release());
    world.Frame(1.0 / 60);
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(Stored(file, "level"), "4");
    EXPECT_EQ(Stored(file, "pending"), "1");
    EXPECT_EQ(Stored(file, "other"), "42");

    // Free: every value is gone from memory and from the file before the call returns.
    p.SetInt("pending", 2);
    EXPECT_TRUE(p.DeleteAllNow());
    EXPECT_TRUE(p.Keys().empty());
    EXPECT_FALSE(p.dirty());
    for (const char* key : {"level", "name", "pending", "other"})
      EXPECT_FALSE(Stored(file, key)) << key;

    // Sealed: later writes change nothing, neither at the end of a frame nor when the store ends.
    p.Seal();
    p.SetInt("level", 9);
    p.SetFloat("f", 1.5f);
    p.SetString("s", "x");
    p.DeleteAll();
    EXPECT_FALSE(p.DeleteAllNow());
    EXPECT_TRUE(p.Keys().empty());
    EXPECT_FALSE(p.dirty());
    world.Frame(1.0 / 60);
    EXPECT_EQ(quiet.log.Count("is dropped"), 1) << quiet.log.Text();
  }
  eng::Prefs fresh(file);
  EXPECT_TRUE(fresh.Keys().empty());
}

// A child process writes frame after frame; after each frame it reports the frame's number on a
// pipe. The parent kills it with SIGKILL at a random moment, then checks that the last reported
// frame (or the one after it) is in the file, whole, and that the file is sound.
[[noreturn]] void WriteForever(const std::string& file, int reportFd) {
  eng::log::SetEchoToStderr(false);
  eng::World world;
  eng::Prefs& p = world.AddService<eng::Prefs>(file);
  if (!p.persistent()) _exit(3);
  for (int i = p.GetInt("frame") + 1;; ++i) {
    p.SetInt("frame", i);
    p.SetString("text", "frame " + std::to_string(i) + " " +
                            std::string(static_cast<size_t>(i % 200), '#'));
    p.SetFloat("half", static_cast<float>(i) * 0.5f);
    if (i % 7 == 0)
      p.DeleteKey("odd");
    else
      p.SetInt("odd", i);
    p.SetInt("twin", i);  // last: a torn commit would show "frame" without its twin
    world.Frame(1.0 / 60);
    if (i % 10 == 0) p.Save();
    if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
  }
}

TEST(PrefsDurability, CommittedValuesSurviveSigkillAtRandomMoments) {
  TempDir dir;
  const std::string file = dir.File("prefs.db");
  std::mt19937 rng(20240917);
  int committed = 0;    // the last frame a child reported
  int killedEarly = 0;  // rounds killed before reporting anything
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      WriteForever(file, fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 12000));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);
    int reported = 0, n = 0, got = 0;
    while ((n = static_cast<int>(read(fds[0], &reported, sizeof reported))) == sizeof reported)
      got = reported;
    close(fds[0]);
    if (got == 0) ++killedEarly;
    committed = std::max(committed, got);

    ASSERT_EQ(IntegrityCheck(file), "ok");
    eng::Prefs p(file);
    ASSERT_TRUE(p.persistent()) << p.openError();
    const int frame = p.GetInt("frame");
    // Every reported frame is there; at most one more finished its commit before the kill.
    ASSERT_GE(frame, committed);
    ASSERT_LE(frame, committed + 1);
    committed = frame;
    if (frame == 0) continue;
    EXPECT_EQ(p.GetInt("twin"), frame);
    EXPECT_EQ(p.GetString("text"), "frame " + std::to_string(frame) + " " +
                                       std::string(static_cast<size_t>(frame % 200), '#'));
    EXPECT_FLOAT_EQ(p.GetFloat("half"), static_cast<float>(frame) * 0.5f);
    EXPECT_EQ(p.HasKey("odd"), frame % 7 != 0);
    if (frame % 7 != 0) {
      EXPECT_EQ(p.GetInt("odd"), frame);
    }
  }
  // The kills landed at many different moments: some before the first commit of a run, most
  // after many.
  EXPECT_GT(committed, 100);
  EXPECT_LT(killedEarly, 100);
}

}  // namespace

/// Runs `check` when the app goes to the background, after the services added before it.
struct AwayWitness final : eng::Service {
  std::function<void()> check;
  void OnEnterBackground() override { check(); }
};

TEST(PrefsBackground, EveryValueWrittenIsInTheFileAtTheMomentTheAppGoesAway) {
  struct Case {
    const char* name;
    bool lockedUntilJustBefore;  // the last frame's commit met a lock that has let go since
  };
  for (const Case c :
       {Case{"written since the last frame", false}, Case{"kept back by a lock", true}}) {
    SCOPED_TRACE(c.name);
    test::QuietLog quiet;
    TempDir dir;
    const std::string file = dir.File("prefs.db");
    LockHolder other(file);
    eng::World world;
    eng::Prefs& p = world.AddService<eng::Prefs>(file);
    ASSERT_TRUE(p.persistent()) << p.openError();
    auto& witness = world.AddService<AwayWitness>();
    auto& input = world.AddService<eng::Input>(world);
    auto& script =
        static_cast<eng::ScriptedInput&>(input.AddSource(std::make_unique<eng::ScriptedInput>()));
    script.Background(3);
    std::optional<std::string> atTheEvent;
    witness.check = [&] { atTheEvent = Stored(file, "level"); };

    world.Frame(1.0 / 60);
    if (c.lockedUntilJustBefore) {
      ASSERT_TRUE(other.Lock());
      p.SetInt("level", 5);
      world.Frame(1.0 / 60);
      ASSERT_TRUE(p.dirty());
      ASSERT_TRUE(other.Release());
    } else {
      world.Frame(1.0 / 60);
      p.SetInt("level", 5);
    }
    world.Frame(1.0 / 60);
    ASSERT_TRUE(world.inBackground());
    EXPECT_EQ(atTheEvent, "5");
    EXPECT_FALSE(p.dirty());
  }
}
