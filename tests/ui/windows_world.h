#pragma once
// A World for the window tests: the level services of the game's recipe on a 540 x 960 screen,
// the shipped assets with this folder's fixtures as "Fixtures/" and the fixtures' scene list,
// plus the test windows and groups the fixture scenes place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/support/level_world.h"
#include "tests/support/merged_assets.h"
#include "ui/advert_port.h"
#include "ui/ui_group_entity.h"
#include "ui/ui_window_entity.h"

namespace uitest {

/// What the test windows report, in order ("<window> show", "<window> open-finish", ...).
std::vector<std::string>& Notes();
int CountNotes(const std::string& note);

/// A window that notes its show, open-finish and hide-finish.
class NotingWnd : public ui::UIWindowEntity {
  ENGINE_COMPONENT(NotingWnd, ui::UIWindowEntity)

 public:
  void OnShow() override;
  void OnOpenFinish() override;
  void OnHideFinish() override;
};

class TestShownWnd : public NotingWnd {
  ENGINE_COMPONENT(TestShownWnd, NotingWnd)
};
class TestAnimatedWnd : public NotingWnd {
  ENGINE_COMPONENT(TestAnimatedWnd, NotingWnd)
};
class TestPlainWnd : public NotingWnd {
  ENGINE_COMPONENT(TestPlainWnd, NotingWnd)
};
class TestMenuWnd : public NotingWnd {
  ENGINE_COMPONENT(TestMenuWnd, NotingWnd)
};
class TestInGameWnd : public NotingWnd {
  ENGINE_COMPONENT(TestInGameWnd, NotingWnd)
};
/// Never placed in any scene.
class NeverPlacedWnd : public ui::UIWindowEntity {
  ENGINE_COMPONENT(NeverPlacedWnd, ui::UIWindowEntity)
};
class TestGroup : public ui::UIGroupEntity {
  ENGINE_COMPONENT(TestGroup, ui::UIGroupEntity)
};

/// An advert port that counts what it was asked and pays out rewarded videos at once while
/// `rewardPays`.
class FakeAdverts final : public eng::Service, public ui::AdvertPort {
 public:
  int betweenLevels = 0, pauseNatives = 0, rewards = 0;
  bool rewardPays = true;
  void ShowNativeBetweenLevels() override { ++betweenLevels; }
  void ShowPauseNative() override { ++pauseNatives; }
  void ShowReward(fw::EventAction<> reward) override {
    ++rewards;
    if (rewardPays) reward();
  }
};

struct WindowsWorld {
  eng::World world;
  testsupport::LevelServices services;
  FakeAdverts* adverts = nullptr;

  /// `assetsRoot` empty: the shipped assets with the fixtures, and the fixtures' scene list;
  /// else that folder and no scene list.
  explicit WindowsWorld(const std::string& assetsRoot = {}, int width = 540, int height = 960);
  ~WindowsWorld() { Notes().clear(); }

  /// Loads a scene of the fixtures' list (by index) as the current scene.
  void Load(int index);
  void Frames(int n, double seconds = 1.0 / 60.0) { world.RunFrames(n, seconds); }
  /// Runs frames until `done` or `maxSeconds` of frames; returns the seconds run.
  template <class F>
  double RunUntil(F&& done, double maxSeconds, double frame = 1.0 / 60.0) {
    double t = 0;
    while (!done() && t < maxSeconds) {
      world.RunFrames(1, frame);
      t += frame;
    }
    return t;
  }
  eng::GameObject* Find(const std::string& path) const { return world.Find(path); }
  /// Active or not, in the loaded scenes.
  template <class T>
  T* Get() const {
    return world.FindObjectOfType<T>(true);
  }
};

}  // namespace uitest
