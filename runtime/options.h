#pragma once
/// Command-line options of the game executable (and of the tools that run the game as it does).

#include <optional>
#include <string>
#include <vector>

#include "engine/settings/settings.h"

namespace runtime {

struct Options {
  bool help = false;
  bool headless = false;
  /// Play the levels with the autoplay player (the default of a headless run that names no
  /// scene and no number of frames).
  bool autoplay = false;
  /// Keep the preferences in memory only (autoplay runs that were given no --prefs).
  bool memoryPrefs = false;
  /// Frames to run (headless runs end after them; 0: until the game quits).
  std::optional<long> frames;
  /// Scene to start with, by index or name; the first scene of the list when empty.
  std::string scene;
  /// Folder of the asset files; found next to the executable when empty.
  std::string assetsRoot;
  uint64_t seed = 1;
  /// `--record FILE`: write the run's input to FILE in the scripted-input form.
  std::string recordPath;
  /// `--replay FILE`: play the input of FILE (a recording) and end when it ends.
  std::string replayPath;
  /// Settings from `--settings FILE` (in order), then `--set key=value` (in order), then
  /// `--prefs PATH`, each checked against the declared settings.
  eng::SettingValues settings;
};

/// Parses argv. On a bad argument returns false with `error` set.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string UsageText(const std::string& program);

}  // namespace runtime
