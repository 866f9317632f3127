/*
 * Resolves the level to enter: with 10 scenes, stored 8 stays 8, while 9 draws 1 to 8.
 */
#include "ui/level_progress.h"

#include "engine/core/world.h"

namespace ui {

int SceneToEnter(eng::World& world) {
  const int level = StoredLevel(world.service<eng::Prefs>());
  const int scenes = world.sceneCount();
  return level < scenes - 1 ? level : world.random().Range(1, scenes - 1);  // 1 .. N - 2
}

}  // namespace ui
