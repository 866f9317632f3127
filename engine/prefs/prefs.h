#pragma once
/// The preferences store: integer, float and text values by key, kept in an SQLite file.
///
///   eng::Prefs& prefs = *world.service<eng::Prefs>();
///   int level = prefs.GetInt("level", 2);
///   prefs.SetInt("level", level + 1);
///
/// Rules
/// - A read of an absent key, or of a key that holds a value of another type, gives the
///   default.
/// - Reads and writes work on an in-memory copy; reads never touch the file.
/// - Every write of a frame is committed in one transaction at the very end of that frame
///   (OnFrameEnd). That commit never waits: when another program holds the file's write lock,
///   it gives up at once, the changes stay pending in memory, and the end of a later frame
///   tries again, at most every 0.5 s of real time. One warning is logged when the lock is
///   first met and one info line when the waiting changes are written; every change lands
///   once the other program lets go.
/// - Save() commits at once. It waits up to 250 ms for a locked file, and not at all while the
///   store already knows the file is locked (a game that saves often would stall every time).
///   A save that fails on a lock is an error, said once per lock (its caller wanted the file
///   written now); the changes still wait and land like the frame's.
/// - Going to the background (World::EnterBackground) commits at once, like Save(): the system
///   may end the app there without a word.
/// - Destroying the store (quitting) commits what is pending, waiting up to 1 s for a locked
///   file; changes it cannot write are lost, and an error names them.
/// - While the file is free, a change is in it by the end of the frame it was made in; after a
///   lock, the waiting changes are in it by the end of the first frame 0.5 s after the last
///   attempt that found the file locked.
/// - The file is an SQLite database in WAL mode: a committed value survives the process being
///   killed at any moment, and a kill (also while the file is locked) never leaves the file
///   corrupt. (A power cut may lose the last commits, never the file.)
/// - A file that cannot be opened, or that is not a preferences store of this game, is left
///   untouched: the store says so once, as an error, and the run goes on with an in-memory store.
/// - DeleteAllNow() empties the file in one transaction of its own, or changes nothing at all:
///   when the file cannot be written, every value stays, in memory and in the file. Seal() then
///   closes the store to writes for the rest of the run (the game is about to end and nothing
///   written on the way out may bring a value back).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace eng {

class Settings;

/// The settings key of the store's file ("prefs.path"; empty: the user's data folder).
inline constexpr const char* kPrefsPathKey = "prefs.path";

class Prefs final : public Service {
 public:
  /// Opens (or creates) the store at `path`; an empty path makes an in-memory store.
  explicit Prefs(const std::string& path);
  ~Prefs() override;
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  /// The store's file for a run: the "prefs.path" setting, or prefs.db in the user's data folder.
  static std::string PathFromSettings(const Settings* settings);

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  /// The kind of value stored under `key` (None when absent).
  enum class Type { None, Int, Float, String };
  Type TypeOf(std::string_view key) const;
  /// Every key that holds a value, in byte order.
  std::vector<std::string> Keys() const;
  void DeleteKey(std::string_view key);
  /// Empties the store in memory; the file follows at the next commit, like any write.
  void DeleteAll();
  /// Deletes every value from memory and from the file at once, in one transaction that waits
  /// up to 250 ms for a locked file. False, with an error, when the file cannot be written: then
  /// nothing has changed, in memory or in the file, and writes not yet committed still wait.
  bool DeleteAllNow();
  /// From now on writes (Set*, DeleteKey, DeleteAll, DeleteAllNow) change nothing, in memory
  /// or in the file; the first one dropped is logged. Reads go on as before.
  void Seal();
  bool sealed() const;
  /// Commits every write made so far, waiting a bounded time for a locked file (see Rules).
  /// False, with an error, when the file cannot be written; the writes stay pending and the
  /// next commit tries again.
  bool Save();

  /// False for an in-memory store (asked for, or the fallback after an error).
  bool persistent() const;
  const std::string& path() const { return path_; }
  /// Why the file was not used; empty when it is.
  const std::string& openError() const { return openError_; }
  /// Writes waiting for the next commit.
  bool dirty() const;

  /// Commits the frame's writes without waiting (see Rules).
  void OnFrameEnd() override;
  /// Commits at once, as Save() does.
  void OnEnterBackground() override;

 private:
  enum class Attempt { Frame, Save, Quit };
  /// One commit of the pending writes, waiting at most `waitMs` milliseconds for a lock.
  bool Write(int waitMs, Attempt attempt);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  std::string openError_;
};

}  // namespace eng
