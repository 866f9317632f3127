#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_map>
#include <variant>

#include "engine/core/log.h"
#include "engine/settings/settings.h"

namespace eng {

namespace {

const Setting<std::string> kPrefsPath{
    kPrefsPathKey, "", "file of the preferences store (empty: prefs.db in the user's data folder)"};

// Marks a database as a preferences store of this game ("SSpr").
constexpr int kApplicationId = 0x53537072;
constexpr int kSchemaVersion = 1;

// How long a commit waits for a file that another connection holds locked, in milliseconds.
constexpr int kOpenWaitMs = 250;   // opening, once at start
constexpr int kFrameWaitMs = 0;    // the end of a frame: never waits
constexpr int kSaveWaitMs = 250;   // Save(), the first time the lock is met
constexpr int kQuitWaitMs = 1000;  // destroying the store
// While the file is locked, the end of a frame tries again this often (real time).
constexpr std::chrono::milliseconds kLockedRetry{500};
// The keys named in the report of changes lost at quit; the rest are counted.
constexpr size_t kReportedKeys = 20;

bool IsLocked(int rc) {
  return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

using Value = std::variant<int, float, std::string>;

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using KeyMap = std::unordered_map<std::string, V, KeyHash, std::equal_to<>>;

template <class V>
void Put(KeyMap<V>& map, std::string_view key, V value) {
  if (auto it = map.find(key); it != map.end())
    it->second = std::move(value);
  else
    map.emplace(std::string(key), std::move(value));
}

}  // namespace

struct Prefs::Impl {
  KeyMap<Value> values;
  struct Pending {
    Value value;
    bool deleted = false;
  };
  KeyMap<Pending> dirty;
  bool wipe = false;          // DeleteAll since the last commit
  bool sealed = false;        // Seal(): writes are dropped
  bool sealReported = false;  // the first dropped write was logged

  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* clear = nullptr;
  bool writeErrorReported = false;
  // Another connection held the file's write lock at the last attempt: the changes wait in
  // memory, and the end of a frame tries again at `retryAt`.
  bool locked = false;
  std::chrono::steady_clock::time_point retryAt;
  // What was said about the current lock: once by the end of a frame, once by Save().
  bool lockWarned = false;
  bool lockSaveReported = false;

  ~Impl() { Close(); }

  void Close() {
    for (sqlite3_stmt** s : {&begin, &commit, &rollback, &upsert, &remove, &clear}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string Message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  bool Exec(const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg ? msg : Message();
    sqlite3_free(msg);
    return false;
  }

  /// One integer from a query (a pragma); nullopt with `error` on failure.
  std::optional<long long> QueryInt(const char* sql, std::string& error) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
      error = Message();
      return std::nullopt;
    }
    std::optional<long long> out;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
      out = sqlite3_column_int64(s, 0);
    else if (rc == SQLITE_DONE)
      out = 0;
    else
      error = Message();
    sqlite3_finalize(s);
    return out;
  }

  bool Prepare(const char* sql, sqlite3_stmt** out, std::string& error) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK)
      return true;
    error = Message();
    return false;
  }

  bool Open(const std::string& path, std::string& error) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) {
      error = "cannot make its folder: " + ec.message();
      return false;
    }
    if (sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      error = "cannot open it: " + Message();
      return false;
    }
    sqlite3_busy_timeout(db, kOpenWaitMs);
    if (sqlite3_db_readonly(db, "main") == 1) {
      error = "it is read-only";
      return false;
    }
    // The first read of the header tells a database from any other file.
    std::optional<long long> appId = QueryInt("PRAGMA application_id", error);
    if (!appId) {
      if (sqlite3_errcode(db) == SQLITE_NOTADB)
        error = "it is not a preferences store (not a database)";
      return false;
    }
    std::optional<long long> objects = QueryInt("SELECT count(*) FROM sqlite_schema", error);
    if (!objects) return false;
    if (*appId == 0 && *objects == 0) {
      // A new (or empty) file: make it ours.
      const std::string setup =
          "BEGIN IMMEDIATE;"
          "PRAGMA application_id = " +
          std::to_string(kApplicationId) +
          ";"
          "PRAGMA user_version = " +
          std::to_string(kSchemaVersion) +
          ";"
          // No declared type: values keep the storage class they were written with.
          "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
          "COMMIT;";
      if (!Exec(setup.c_str(), error)) {
        error = "cannot set it up: " + error;
        return false;
      }
    } else if (*appId != kApplicationId) {
      error = "it is not a preferences store of this game";
      return false;
    }
    std::optional<long long> version = QueryInt("PRAGMA user_version", error);
    if (!version) return false;
    if (*version != kSchemaVersion) {
      error =
          "it was written by another version of the game (format " + std::to_string(*version) + ")";
      return false;
    }
    // WAL: a commit is one append to the log, and a kill at any moment leaves either the old
    // or the new state. Without WAL (file systems that lack shared memory), the rollback
    // journal with full syncs gives the same guarantee.
    std::string mode;
    {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &s, nullptr) == SQLITE_OK &&
          sqlite3_step(s) == SQLITE_ROW)
        mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      sqlite3_finalize(s);
    }
    if (!Exec(mode == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL", error))
      return false;
    if (!Load(error)) return false;
    return Prepare("BEGIN IMMEDIATE", &begin, error) && Prepare("COMMIT", &commit, error) &&
           Prepare("ROLLBACK", &rollback, error) &&
           Prepare(
               "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
               "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
               &upsert, error) &&
           Prepare("DELETE FROM prefs WHERE key = ?1", &remove, error) &&
           Prepare("DELETE FROM prefs", &clear, error);
  }

  bool Load(std::string& error) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr) != SQLITE_OK) {
      error = "cannot read it: " + Message();
      return false;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (!k) continue;
      std::string key(k, static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      switch (sqlite3_column_type(s, 1)) {
        case SQLITE_INTEGER: {
          const long long v = sqlite3_column_int64(s, 1);
          if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            values.emplace(std::move(key), static_cast<int>(v));
          break;
        }
        case SQLITE_FLOAT:
          values.emplace(std::move(key), static_cast<float>(sqlite3_column_double(s, 1)));
          break;
        case SQLITE_TEXT: {
          const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
          values.emplace(std::move(key),
                         std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, 1))));
          break;
        }
        default:
          break;  // not a value this store writes
      }
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) error = "cannot read it: " + Message();
    sqlite3_finalize(s);
    return ok;
  }

  static bool Step(sqlite3_stmt* s) { return Done(StepRc(s)); }
  static bool Done(int rc) { return rc == SQLITE_DONE || rc == SQLITE_ROW; }
  static int StepRc(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc;
  }

  static int BindValue(sqlite3_stmt* s, const Value& v) {
    if (const int* i = std::get_if<int>(&v)) return sqlite3_bind_int64(s, 2, *i);
    if (const float* f = std::get_if<float>(&v))
      return sqlite3_bind_double(s, 2, static_cast<double>(*f));
    const std::string& t = std::get<std::string>(v);
    return sqlite3_bind_text(s, 2, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
  }

  /// Writes `changes` (after deleting every row first when `wipeAll`) in one transaction,
  /// waiting at most `waitMs` for a locked file. SQLITE_OK, or the failing result code with
  /// `error` (nothing written).
  int Commit(int waitMs, bool wipeAll, const KeyMap<Pending>& changes, std::string& error) {
    sqlite3_busy_timeout(db, waitMs);
    if (const int rc = StepRc(begin); !Done(rc)) {
      error = Message();
      return rc;
    }
    int rc = wipeAll ? StepRc(clear) : SQLITE_DONE;
    for (auto it = changes.begin(); Done(rc) && it != changes.end(); ++it) {
      sqlite3_stmt* s = it->second.deleted ? remove : upsert;
      if ((rc = sqlite3_bind_text(s, 1, it->first.data(), static_cast<int>(it->first.size()),
                                  SQLITE_STATIC)) == SQLITE_OK &&
          (it->second.deleted || (rc = BindValue(s, it->second.value)) == SQLITE_OK))
        rc = StepRc(s);
      sqlite3_clear_bindings(s);
    }
    if (Done(rc)) rc = StepRc(commit);
    if (!Done(rc)) {
      error = Message();
      if (!sqlite3_get_autocommit(db)) Step(rollback);
      return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    }
    return SQLITE_OK;
  }

  /// True when the store is sealed and the write is dropped; the first one is logged as
  /// `what` followed by `key` in quotes (or by nothing when `key` is empty).
  bool Dropped(const std::string& path, std::string_view what, std::string_view key = {}) {
    if (!sealed) return false;
    if (!sealReported)
      log::Info("preferences store \"" + path + "\": sealed, " + std::string(what) +
                (key.empty() ? std::string() : " \"" + std::string(key) + "\"") +
                " is dropped (and any later write)");
    sealReported = true;
    return true;
  }

  /// The pending changes in words, for the report of what could not be written.
  std::string PendingText() const {
    std::string out;
    if (wipe) out = "the deletion of every earlier value";
    size_t named = 0;
    for (const auto& [key, change] : dirty) {
      if (named == kReportedKeys) break;
      out += out.empty() ? "" : ", ";
      out += "\"" + key + "\"";
      ++named;
    }
    if (dirty.size() > named) out += " and " + std::to_string(dirty.size() - named) + " more";
    return out;
  }
};

Prefs::Prefs(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
  if (path.empty()) return;
  std::string error;
  if (!impl_->Open(path, error)) {
    impl_->Close();
    openError_ = error;
    log::Error("preferences store \"" + path + "\": " + error +
               "; preferences are kept in memory for this run only");
  }
}

Prefs::~Prefs() {
  Impl& m = *impl_;
  if (!m.db || (!m.wipe && m.dirty.empty())) return;
  // A failed write leaves the pending changes as they were, so they are named after it.
  if (Write(kQuitWaitMs, Attempt::Quit)) return;
  log::Error("preferences store \"" + path_ + "\": " +
             (m.locked
                  ? "still locked by another program after " + std::to_string(kQuitWaitMs) + " ms"
                  : std::string("cannot write")) +
             "; these changes are lost: " + m.PendingText());
}

std::string Prefs::PathFromSettings(const Settings* settings) {
  std::string p = settings ? settings->Get(kPrefsPath) : std::string();
  return p.empty() ? UserDataFolder() + "/prefs.db" : p;
}

bool Prefs::persistent() const {
  return impl_->db != nullptr;
}

bool Prefs::dirty() const {
  return impl_->wipe || !impl_->dirty.empty();
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = impl_->values.find(key);
  if (it != impl_->values.end())
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, int value) {
  if (impl_->Dropped(path_, "the write of", key)) return;
  Put<Value>(impl_->values, key, value);
  Put<Impl::Pending>(impl_->dirty, key, {Value(value)});
}

void Prefs::SetFloat(std::string_view key, float value) {
  if (impl_->Dropped(path_, "the write of", key)) return;
  Put<Value>(impl_->values, key, value);
  Put<Impl::Pending>(impl_->dirty, key, {Value(value)});
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  if (impl_->Dropped(path_, "the write of", key)) return;
  Put<Value>(impl_->values, key, std::string(value));
  Put<Impl::Pending>(impl_->dirty, key, {Value(std::string(value))});
}

bool Prefs::HasKey(std::string_view key) const {
  return impl_->values.find(key) != impl_->values.end();
}

Prefs::Type Prefs::TypeOf(std::string_view key) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return Type::None;
  if (std::holds_alternative<int>(it->second)) return Type::Int;
  return std::holds_alternative<float>(it->second) ? Type::Float : Type::String;
}

std::vector<std::string> Prefs::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(impl_->values.size());
  for (const auto& [key, value] : impl_->values) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

void Prefs::DeleteKey(std::string_view key) {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return;
  if (impl_->Dropped(path_, "the deletion of", key)) return;
  impl_->values.erase(it);
  Put<Impl::Pending>(impl_->dirty, key, {Value(0), true});
}

void Prefs::DeleteAll() {
  if (impl_->Dropped(path_, "the deletion of every value")) return;
  impl_->values.clear();
  impl_->dirty.clear();
  impl_->wipe = true;
}

bool Prefs::DeleteAllNow() {
  Impl& m = *impl_;
  if (m.Dropped(path_, "the deletion of every value")) return false;
  if (m.db) {
    std::string error;
    static const KeyMap<Impl::Pending> kNoChanges;
    // Waits as a first explicit save does, even while the lock is known: the caller asked for
    // this once and must know whether the values are gone.
    const int rc = m.Commit(kSaveWaitMs, true, kNoChanges, error);
    if (rc != SQLITE_OK) {
      log::Error("preferences store \"" + path_ + "\": cannot write the deletion of every value" +
                 (IsLocked(rc) ? ": the file is locked by another program (" + error + ")"
                               : ": " + error) +
                 "; every value is kept");
      return false;
    }
    if (m.locked)
      log::Info("preferences store \"" + path_ +
                "\": the file is free again; every value is deleted");
  }
  // What was waiting for the file is gone with the rest.
  m.values.clear();
  m.dirty.clear();
  m.wipe = false;
  m.locked = m.lockWarned = m.lockSaveReported = false;
  m.writeErrorReported = false;
  return true;
}

void Prefs::Seal() {
  impl_->sealed = true;
}

bool Prefs::sealed() const {
  return impl_->sealed;
}

bool Prefs::Save() {
  // A file already known to be locked is not waited for again: game code saves at many
  // moments, and each would stall its frame.
  return Write(impl_->locked ? kFrameWaitMs : kSaveWaitMs, Attempt::Save);
}

void Prefs::OnEnterBackground() {
  Save();
}

void Prefs::OnFrameEnd() {
  Impl& m = *impl_;
  if (m.locked && std::chrono::steady_clock::now() < m.retryAt) return;
  Write(kFrameWaitMs, Attempt::Frame);
}

bool Prefs::Write(int waitMs, Attempt attempt) {
  Impl& m = *impl_;
  if (!m.wipe && m.dirty.empty()) return true;
  if (!m.db) {
    // In memory: nothing to write.
    m.dirty.clear();
    m.wipe = false;
    return true;
  }
  std::string error;
  const int rc = m.Commit(waitMs, m.wipe, m.dirty, error);
  if (IsLocked(rc)) {
    // The end of a frame can wait; a caller of Save() wanted the changes in the file now.
    // At quit the destructor says what is lost.
    const bool explicitSave = attempt == Attempt::Save;
    bool& reported = explicitSave ? m.lockSaveReported : m.lockWarned;
    if (!reported && attempt != Attempt::Quit)
      log::Write(explicitSave ? LogLevel::Error : LogLevel::Warning,
                 "preferences store \"" + path_ +
                     "\": cannot write: the file is locked by another program (" + error +
                     "); changes wait in memory and are written when it lets go");
    reported = true;
    m.locked = true;
    m.retryAt = std::chrono::steady_clock::now() + kLockedRetry;
    return false;
  }
  if (rc != SQLITE_OK) {
    if (!m.writeErrorReported)
      log::Error("preferences store \"" + path_ + "\": cannot write: " + error +
                 "; trying again at the end of the next frame");
    m.writeErrorReported = true;
    m.locked = false;  // another fault: the end of every frame tries again
    return false;
  }
  if (m.locked)
    log::Info("preferences store \"" + path_ +
              "\": the file is free again; the waiting changes are written");
  m.locked = m.lockWarned = m.lockSaveReported = false;
  m.writeErrorReported = false;
  m.dirty.clear();
  m.wipe = false;
  return true;
}

}  // namespace eng
