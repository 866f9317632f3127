#pragma once
/// The player's progress through the levels as the preferences store keeps it: "level", the
/// scene index of the level to play next (default 2, the first level). The level manager writes
/// it when the player goes on; the menu's start button, the level select and the runtime read it.
///
/// Beside it, the best stars earned in each level, one key per level: "LevelStars<n>" with n the
/// level's number as the player sees it (scene 2 is "LevelStars1"), 1 to 3; absent while the
/// level was never cleared. The level manager writes them when a level is cleared, keeping the
/// best; the level select shows them.

#include <string>

#include "engine/prefs/prefs.h"

namespace eng {
class World;
}

namespace ui {

/// Preferences key of the scene index of the level to play next.
inline constexpr const char* kLevelKey = "level";
/// Its value when absent: the first level scene.
inline constexpr int kDefaultLevel = 2;

/// "level" (default 2); the default without a preferences store.
inline int StoredLevel(const eng::Prefs* prefs) {
  return prefs ? prefs->GetInt(kLevelKey, kDefaultLevel) : kDefaultLevel;
}

/// The scene that entering the game from the menu goes to: the stored level while it is below
/// the last scene index, otherwise a scene drawn from 1 to N − 2 (N scenes).
int SceneToEnter(eng::World& world);

/// Stars for a hit rate in percent: 3 at 100, 2 from 60, 1 below.
int StarsForHitRate(int percent);
/// Preferences key of the best stars of the level in scene `scene` ("LevelStars1" for scene 2).
std::string StarsKey(int scene);
/// The best stars stored for the level in `scene`, 0 when none (or without a store).
int StoredStars(const eng::Prefs* prefs, int scene);
/// Stores `stars` for the level in `scene` when they beat the stored ones; returns the best.
int RecordStars(eng::Prefs* prefs, int scene, int stars);
/// `stars` of three filled ("★★☆" for 2).
std::string StarsText(int stars);

}  // namespace ui
