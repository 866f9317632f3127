#include "engine/prefs/prefs.h"

#include <sqlite3.h>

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
  bool wipe = false;                    // DeleteAll since the last commit

  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* clear = nullptr;
  bool writeErrorReported = false;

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
    sqlite3_busy_timeout(db, 250);
    if (sqlite3_db_readonly(db, "main") == 1) {
      error = "it is read-only";
      return false;
    }
    // The first read of the header tells a database from any other file.
    std::optional<long long> appId = QueryInt("PRAGMA application_id", error);
    if (!appId) {
      if (sqlite3_errcode(db) == SQLITE_NOTADB) error = "it is not a preferences store (not a database)";
      return false;
    }
    std::optional<long long> objects = QueryInt("SELECT count(*) FROM sqlite_schema", error);
    if (!objects) return false;
    if (*appId == 0 && *objects == 0) {
      // A new (or empty) file: make it ours.
      const std::string setup =
          "BEGIN IMMEDIATE;"
          "PRAGMA application_id = " + std::to_string(kApplicationId) + ";"
          "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";"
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
      error = "it was written by another version of the game (format " +
              std::to_string(*version) + ")";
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
           Prepare("INSERT INTO prefs (key, value) VALUES (?1, ?2) "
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
        default: break;  // not a value this store writes
      }
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) error = "cannot read it: " + Message();
    sqlite3_finalize(s);
    return ok;
  }

  static bool Step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }

  bool BindValue(sqlite3_stmt* s, const Value& v) {
    if (const int* i = std::get_if<int>(&v)) return sqlite3_bind_int64(s, 2, *i) == SQLITE_OK;
    if (const float* f = std::get_if<float>(&v))
      return sqlite3_bind_double(s, 2, static_cast<double>(*f)) == SQLITE_OK;
    const std::string& t = std::get<std::string>(v);
    return sqlite3_bind_text(s, 2, t.data(), static_cast<int>(t.size()), SQLITE_STATIC) ==
           SQLITE_OK;
  }

  /// Writes the pending changes in one transaction. False (nothing written) on failure.
  bool Commit(std::string& error) {
    if (!Step(begin)) {
      error = Message();
      return false;
    }
    bool ok = !wipe || Step(clear);
    for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
      sqlite3_stmt* s = it->second.deleted ? remove : upsert;
      ok = sqlite3_bind_text(s, 1, it->first.data(), static_cast<int>(it->first.size()),
                             SQLITE_STATIC) == SQLITE_OK &&
           (it->second.deleted || BindValue(s, it->second.value)) && Step(s);
      sqlite3_clear_bindings(s);
    }
    if (ok) ok = Step(commit);
    if (!ok) {
      error = Message();
      if (!sqlite3_get_autocommit(db)) Step(rollback);
      return false;
    }
    return true;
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

Prefs::~Prefs() { Save(); }

std::string Prefs::PathFromSettings(const Settings* settings) {
  std::string p = settings ? settings->Get(kPrefsPath) : std::string();
  return p.empty() ? UserDataFolder() + "/prefs.db" : p;
}

bool Prefs::persistent() const { return impl_->db != nullptr; }

bool Prefs::dirty() const { return impl_->wipe || !impl_->dirty.empty(); }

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
  Put<Value>(impl_->values, key, value);
  Put<Impl::Pending>(impl_->dirty, key, {Value(value)});
}

void Prefs::SetFloat(std::string_view key, float value) {
  Put<Value>(impl_->values, key, value);
  Put<Impl::Pending>(impl_->dirty, key, {Value(value)});
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  Put<Value>(impl_->values, key, std::string(value));
  Put<Impl::Pending>(impl_->dirty, key, {Value(std::string(value))});
}

bool Prefs::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

void Prefs::DeleteKey(std::string_view key) {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return;
  impl_->values.erase(it);
  Put<Impl::Pending>(impl_->dirty, key, {Value(0), true});
}

void Prefs::DeleteAll() {
  impl_->values.clear();
  impl_->dirty.clear();
  impl_->wipe = true;
}

bool Prefs::Save() {
  Impl& m = *impl_;
  if (!m.wipe && m.dirty.empty()) return true;
  if (!m.db) {
    // In memory: nothing to write.
    m.dirty.clear();
    m.wipe = false;
    return true;
  }
  std::string error;
  if (!m.Commit(error)) {
    if (!m.writeErrorReported)
      log::Error("preferences store \"" + path_ + "\": cannot write: " + error +
                 "; trying again at the end of the next frame");
    m.writeErrorReported = true;
    return false;
  }
  m.writeErrorReported = false;
  m.dirty.clear();
  m.wipe = false;
  return true;
}

}  // namespace eng
