#include "gameplay/level_navigation.h"

#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "gameplay/ingamemanager.h"
#include "ui/advert_port.h"

namespace gameplay {

void Ingamemanager::onnextbuttonpress() {
  eng::World& w = world();
  eng::Prefs* prefs = w.service<eng::Prefs>();
  const int level = StoredLevel(prefs);
  const int scenes = w.sceneCount();
  const int next = w.activeScene().buildIndex() + 1;
  // The stored level can be behind the current scene (after a random replay, or a start in a
  // later scene); past the last scene, go on as when every level has been played.
  if (level < scenes - 1 && next < scenes) {
    w.LoadScene(next);
    if (prefs) prefs->SetInt(kLevelKey, StoredLevel(prefs) + 1);
  } else {
    w.LoadScene(w.random().Range(0, scenes - 1));  // 0 .. N - 2
  }
  if (ui::AdvertPort* ads = w.service<ui::AdvertPort>()) ads->ShowNativeBetweenLevels();
}

void Ingamemanager::onretrybuttonpress() {
  world().LoadScene(world().activeScene().buildIndex());
}

void Ingamemanager::onskipbuttonpress() {
  if (ui::AdvertPort* ads = world().service<ui::AdvertPort>())
    ads->ShowReward(fw::EventAction<>(this, &Ingamemanager::onnextbuttonpress));
}

void Ingamemanager::rewardsuccess() {
  onnextbuttonpress();
}

}  // namespace gameplay
