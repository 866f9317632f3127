#pragma once
/// The player's progress through the levels as the preferences store keeps it: "level", the
/// scene index of the level to play next (default 2, the first level). The level manager writes
/// it when the player goes on; the menu's start button, the level select and the runtime read it.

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

}  // namespace ui
