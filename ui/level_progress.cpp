/*
 * Turns the stored level index and star counts into scene choices, preference keys and display
 * text, reading a missing preferences store as no progress.
 */
#include "ui/level_progress.h"

#include <algorithm>

#include "engine/core/world.h"

namespace ui {

int SceneToEnter(eng::World& world) {
  const int level = StoredLevel(world.service<eng::Prefs>());
  const int scenes = world.sceneCount();
  return level < scenes - 1 ? level : world.random().Range(1, scenes - 1);  // 1 .. N - 2
}

int StarsForHitRate(int percent) {
  return percent >= 100 ? 3 : percent >= 60 ? 2 : 1;
}

std::string StarsKey(int scene) {
  return "LevelStars" + std::to_string(scene - kDefaultLevel + 1);
}

int StoredStars(const eng::Prefs* prefs, int scene) {
  // A stored 7 reads as 3 and a stored -1 as 0.
  return prefs ? std::clamp(prefs->GetInt(StarsKey(scene), 0), 0, 3) : 0;
}

int RecordStars(eng::Prefs* prefs, int scene, int stars) {
  const int best = StoredStars(prefs, scene);
  // A tie writes nothing; without a store, best is already 0.
  if (!prefs || stars <= best) return best;
  prefs->SetInt(StarsKey(scene), stars);
  return stars;
}

std::string StarsText(int stars) {
  std::string text;
  for (int k = 1; k <= 3; ++k) text += k <= stars ? "★" : "☆";
  return text;
}

}  // namespace ui
