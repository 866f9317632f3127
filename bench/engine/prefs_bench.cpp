// One preferences write followed by a save, through the store and through plain sqlite3 calls
// doing the same: the same file settings (WAL, synchronous NORMAL), the same table, one
// prepared upsert in its own transaction. "RATIO prefs-vs-sqlite" is ours / plain.
// Then the end-of-frame step after a write, with the file free and with the file's write lock
// held by another connection all along: the locked case must stay far below a frame (16 ms).
// (While locked, most frames only check the retry time; every 0.5 s one tries the file.)

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

/// A fresh database file path in its own temp folder, removed at the end.
struct TempFile {
  TempFile() {
    std::string pattern = (fs::temp_directory_path() / "prefs-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    path = dir + "/prefs.db";
  }
  ~TempFile() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string dir;
  std::string path;
};

void PrefsWriteSave(benchmark::State& state) {
  TempFile file;
  eng::Prefs prefs(file.path);
  if (!prefs.persistent()) {
    state.SkipWithError(prefs.openError().c_str());
    return;
  }
  int i = 0;
  for (auto _ : state) {
    prefs.SetInt("CurrentCoinNum", ++i);
    prefs.Save();
  }
  if (prefs.GetInt("CurrentCoinNum") != i) state.SkipWithError("value lost");
}

void Check(benchmark::State& state, int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    state.SkipWithError(sqlite3_errmsg(db));
}

void SqliteWriteCommit(benchmark::State& state) {
  TempFile file;
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.path.c_str(), &db,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  Check(state,
        sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr),
        db);
  sqlite3_stmt *begin = nullptr, *upsert = nullptr, *commit = nullptr;
  sqlite3_prepare_v3(db, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin, nullptr);
  sqlite3_prepare_v3(db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit, nullptr);
  sqlite3_prepare_v3(db,
                     "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                     -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
  const std::string key = "CurrentCoinNum";
  int i = 0;
  for (auto _ : state) {
    sqlite3_step(begin);
    sqlite3_reset(begin);
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(upsert, 2, ++i);
    const int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_step(commit);
    sqlite3_reset(commit);
    if (rc != SQLITE_DONE) {
      Check(state, rc, db);
      break;
    }
  }
  sqlite3_finalize(begin);
  sqlite3_finalize(upsert);
  sqlite3_finalize(commit);
  sqlite3_close(db);
}

/// One write and the end-of-frame commit per iteration; state.range(0) != 0: another connection
/// holds the file's write lock for the whole run.
void PrefsFrameEnd(benchmark::State& state) {
  TempFile file;
  const bool locked = state.range(0) != 0;
  eng::LogCapture quiet;  // the lock's one warning and info line
  const bool echo = eng::log::SetEchoToStderr(false);
  eng::Prefs prefs(file.path);
  if (!prefs.persistent()) {
    eng::log::SetEchoToStderr(echo);
    state.SkipWithError(prefs.openError().c_str());
    return;
  }
  sqlite3* other = nullptr;
  if (locked) {
    sqlite3_open_v2(file.path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
    Check(state,
          sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO prefs VALUES ('other', 1)", nullptr,
                       nullptr, nullptr),
          other);
  }
  int i = 0;
  for (auto _ : state) {
    prefs.SetInt("CurrentCoinNum", ++i);
    prefs.OnFrameEnd();
  }
  if (locked && !prefs.dirty()) state.SkipWithError("the lock was not held");
  if (!locked && prefs.dirty()) state.SkipWithError("a free file was not written");
  if (other) {
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  }
  eng::log::SetEchoToStderr(echo);
}

}  // namespace

BENCHMARK(PrefsFrameEnd)
    ->Name("prefs-frame-end/free")
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PrefsFrameEnd)
    ->Name("prefs-frame-end/locked")
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Five repetitions each; the ratio takes their medians.
BENCHMARK(PrefsWriteSave)
    ->Name("prefs-vs-sqlite/ours")
    ->UseRealTime()
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SqliteWriteCommit)
    ->Name("prefs-vs-sqlite/reference")
    ->UseRealTime()
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
