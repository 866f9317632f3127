// The game's windows on the shipped scenes: the start button, the pause window and its three
// buttons, the level select with its stars, the settings and the stand-alone return-to-menu button.

#include "ui/game_windows.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/audio/audio.h"
#include "engine/prefs/prefs.h"
#include "gameplay/main_camera.h"
#include "gameplay/soundmanager.h"
#include "ui/game_groups.h"
#include "ui/game_settings.h"
#include "ui/level_progress.h"
#include "ui/loading_wnd.h"
#include "ui/menu_windows.h"
#include "ui/scenario_mgr.h"
#include "ui/ui_mgr.h"
#include "windows_world.h"

namespace {

using uitest::WindowsWorld;

// Drives the windows as a player would, by pressing buttons, tapping scripted keys and running
// frames, then checks the active scene, the visible windows and groups, and the preferences store.
// Apart from the plain star calculation, the tests each build a world of their own, and stored
// values are written before the scene or window that should show them is opened. Scenes go by
// build index: 0 is the start-up, 1 the menu, and level n is scene n + 1, so level 5 is scene 6.
constexpr int kMenu = 1;

/// The shipped scene list (start-up, menu, ten levels).
struct GameWorld : WindowsWorld {
  // The list is loaded here so that tests can load scenes by index at once. The check is an EXPECT
  // because an ASSERT returns from its function and does not compile in a constructor.
  explicit GameWorld(int width = 540, int height = 960) : WindowsWorld({}, width, height) {
    EXPECT_TRUE(world.LoadSceneList("scenes"));
  }
  ui::ScenarioMgr* mgr() { return ui::ScenarioMgr::Instance(world); }
  /// Runs until no switch runs and the loading window has closed.
  void FinishSwitch() {
    // Nothing is asserted here, so a switch that does not finish shows up only in the caller's
    // checks of the scene and groups.
    RunUntil([&] { return !mgr()->busy(); }, 10.0);
  }
  int scene() { return world.activeScene().buildIndex(); }
  // Null counts as not shown, so a negative check alone does not prove that the window exists.
  bool shown(const eng::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  template <class T>
  T* Window() {
    // The cast is unchecked: it relies on the registry returning an object of the very type asked
    // for.
    return static_cast<T*>(ui::UIMgr::Registered(T::StaticType()));
  }
};

TEST(GameWindows, TheStartButtonEntersTheStoredLevelBehindTheLoadingWindow) {
  struct Case {
    const char* what;
    int stored;  // -1: absent
    // Inclusive bounds for the scene entered. They are equal where the stored value decides the
    // scene, and wide for the last scene, where any index from 1 to 10 is accepted.
    int low, high;
  };
  for (const Case c : {Case{"fresh install", -1, 2, 2}, Case{"level 5 reached", 6, 6, 6},
                       Case{"the last scene stored", 11, 1, 10}}) {
    SCOPED_TRACE(c.what);
    GameWorld w;
    ASSERT_EQ(w.world.sceneCount(), 12);
    // For -1 the key is left out altogether, so the menu has to cope with a store that holds no
    // level.
    if (c.stored >= 0) w.services.prefs->SetInt("level", c.stored);
    w.Load(kMenu);
    w.Frames(2);
    auto* menu = w.Window<ui::MenuWnd>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->StartBtn);
    menu->StartBtn->Press();
    // Checked before another frame runs, so the press itself must have begun the switch.
    EXPECT_TRUE(w.mgr()->switching()) << "through the loading window";
    w.FinishSwitch();
    EXPECT_GE(w.scene(), c.low);
    EXPECT_LE(w.scene(), c.high);
    // The third case also accepts scene 1, the menu itself, where these checks on a level's groups
    // would not apply.
    if (w.scene() >= 2) {
      EXPECT_FALSE(w.Get<ui::MenuGroup>()->isVisible()) << "the menu's interface is gone";
      ASSERT_NE(w.Get<ui::InGameGroup>(), nullptr);
      EXPECT_TRUE(w.Get<ui::InGameGroup>()->isVisible());
    }
  }
}

TEST(GameWindows, ThePauseWindowAsksForItsAdvertAndItsButtonsDoWhatTheySay) {
  GameWorld w;
  w.Load(6);  // level 5
  w.Frames(2);
  auto* pause = w.Window<ui::PauseWnd>();
  ASSERT_NE(pause, nullptr);
  EXPECT_FALSE(w.shown(pause));

  // Opened while hidden: OnShow runs directly and again through activation.
  ui::UIMgr::OpenWnd<ui::PauseWnd>();
  EXPECT_EQ(w.adverts->pauseNatives, 2);
  w.Frames(30);
  EXPECT_TRUE(w.shown(pause));
  EXPECT_EQ(w.world.time().timeScale(), 1.0f) << "the level runs on under the window";

  // Continue closes it.
  pause->continueGameButton->Press();
  w.Frames(30);
  EXPECT_FALSE(w.shown(pause));

  // Showing the in-game group closes the pause window.
  ui::UIMgr::OpenWnd<ui::PauseWnd>();
  w.Frames(30);
  ui::UIMgr::OpenGroup<ui::InGameGroup>();
  w.Frames(30);
  EXPECT_FALSE(w.shown(pause));

  // Restart plays level 5 again, behind the loading window.
  ui::UIMgr::OpenWnd<ui::PauseWnd>();
  w.Frames(30);
  // Kept only to compare addresses; the object belongs to the old copy of the level and must not
  // be used after the switch.
  eng::GameObject* before = w.Find("HUD");
  pause->restartGameButton->Press();
  EXPECT_TRUE(w.mgr()->switching());
  w.FinishSwitch();
  EXPECT_EQ(w.scene(), 6);
  EXPECT_NE(w.Find("HUD"), before) << "a fresh copy of the level";
  // The pointer fetched at the start of the test is used again here and below, so the pause window
  // has to outlive the reload of the level.
  EXPECT_FALSE(w.shown(pause));
  EXPECT_TRUE(w.Get<ui::InGameGroup>()->isVisible());

  // Menu returns to the menu scene with the menu's interface.
  ui::UIMgr::OpenWnd<ui::PauseWnd>();
  w.Frames(30);
  pause->returnToMainMenuButton->Press();
  w.FinishSwitch();
  EXPECT_EQ(w.scene(), kMenu);
  EXPECT_FALSE(w.Get<ui::InGameGroup>()->isVisible());
  ASSERT_NE(w.Get<ui::MenuGroup>(), nullptr);
  EXPECT_TRUE(w.Get<ui::MenuGroup>()->isVisible());
}

TEST(GameWindows, EscapeOpensAndClosesThePauseWindow) {
  GameWorld w;
  w.Load(2);
  w.Frames(2);
  auto* pause = w.Window<ui::PauseWnd>();
  // The tap is booked by frame number; one past the present count puts it among the frames run
  // next.
  w.services.script->KeyTap(w.world.time().frameCount() + 1, eng::Key::Escape);
  w.Frames(30);
  EXPECT_TRUE(w.shown(pause));
  w.services.script->KeyTap(w.world.time().frameCount() + 1, eng::Key::Escape);
  w.Frames(30);
  EXPECT_FALSE(w.shown(pause));
}

TEST(GameWindows, ThePauseWindowsEscLineShowsOnlyWithAKeyboard) {
  struct Case {
    const char* name;
    bool platformKeyboard;  // the platform reports a keyboard (a desktop)
    bool openWithEscape;    // opened with Esc rather than a tap on the pause button
    bool keyWhileOpen;      // a key pressed while the window is up
    bool shown;
  };
  // The first row has no sign of a keyboard; each other row sets exactly one of the three flags,
  // which shows that each is enough by itself.
  const Case cases[] = {
      {"a touch run", false, false, false, false},
      {"a desktop", true, false, false, true},
      {"Esc on a run without a reported keyboard", false, true, false, true},
      {"a key pressed while the window is up", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld w;
    w.services.input->SetKeyboardPresent(c.platformKeyboard);
    w.Load(2);
    w.Frames(2);
    auto* pause = w.Window<ui::PauseWnd>();
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->escHint);
    if (c.openWithEscape)
      w.services.script->KeyTap(w.world.time().frameCount() + 1, eng::Key::Escape);
    else
      ui::UIMgr::OpenWnd<ui::PauseWnd>();
    w.Frames(20);
    if (c.keyWhileOpen) {
      // The line must still be hidden before the tap, so that its appearance can be put down to
      // the key.
      EXPECT_FALSE(pause->escHint->activeInHierarchy());
      // A letter, because Esc would close the window.
      w.services.script->KeyTap(w.world.time().frameCount() + 1, eng::KeyOf('a'));
      w.Frames(2);
    }
    // The window must be up first, so that a hidden line in the touch run does not merely mean a
    // closed window.
    ASSERT_TRUE(w.shown(pause));
    EXPECT_EQ(pause->escHint->activeInHierarchy(), c.shown);
  }
}

TEST(GameWindows, TheLevelSelectOpensTheLevelsUpToTheStoredOne) {
  GameWorld w;
  // The stored number is a scene index, not a level number: 5 is level 4's scene, so scenes 2 to 5
  // are open.
  w.services.prefs->SetInt("level", 5);  // levels 1 to 4 played
  w.Load(kMenu);
  w.Frames(2);
  ui::UIMgr::OpenWnd<ui::LevelSelectWnd>();
  w.Frames(20);
  auto buttons =
      w.Window<ui::LevelSelectWnd>()->gameObject()->GetComponentsInChildren<ui::LevelButton>(true);
  ASSERT_EQ(buttons.size(), 10u);
  for (const ui::LevelButton* b : buttons)
    EXPECT_EQ(b->unlocked(), b->scene <= 5) << "scene " << b->scene;

  // A locked level does nothing; an open one is entered behind the loading window.
  buttons[6]->OnClick();
  EXPECT_FALSE(w.mgr()->switching());
  buttons[2]->OnClick();
  w.FinishSwitch();
  EXPECT_EQ(w.scene(), 4);
}

TEST(GameWindows, TheLevelSelectShowsTheBestStarsOfEachOpenLevel) {
  GameWorld w;
  w.services.prefs->SetInt("level", 5);  // levels 1 to 4 played
  w.services.prefs->SetInt("LevelStars1", 3);
  w.services.prefs->SetInt("LevelStars2", 1);
  w.services.prefs->SetInt("LevelStars3", 2);
  w.services.prefs->SetInt("LevelStars7", 3);  // a locked level's stars (a store from elsewhere)
  w.Load(kMenu);
  w.Frames(2);
  ui::UIMgr::OpenWnd<ui::LevelSelectWnd>();
  w.Frames(20);
  auto buttons =
      w.Window<ui::LevelSelectWnd>()->gameObject()->GetComponentsInChildren<ui::LevelButton>(true);
  ASSERT_EQ(buttons.size(), 10u);
  // Keyed by scene, while the store's keys carry level numbers: LevelStars1 belongs to scene 2.
  // Scene 5 is open with nothing stored and shows three empty stars; scenes not listed here are
  // locked, among them scene 8 with its stored 3.
  const std::map<int, std::string> expected = {{2, "★★★"}, {3, "★☆☆"}, {4, "★★☆"}, {5, "☆☆☆"}};
  for (const ui::LevelButton* b : buttons) {
    SCOPED_TRACE("scene " + std::to_string(b->scene));
    ASSERT_TRUE(b->stars);
    const auto it = expected.find(b->scene);
    if (it != expected.end()) {
      EXPECT_TRUE(w.shown(b->stars.get()));
      EXPECT_EQ(b->stars->text, it->second);
      EXPECT_EQ(b->stars->missingGlyphs(), 0) << "the font draws the stars";
    } else {
      EXPECT_FALSE(w.shown(b->stars.get())) << "a locked level shows no stars";
    }
  }
  const std::string picture = std::string(SCOPESHOT_CAPTURE_DIR) + "/level_select_stars.png";
  // The picture is asked for here and the next frame is run for it; the test does not compare it
  // with anything.
  w.services.renderer->CaptureScreenshot(picture, 1);
  w.Frames(1);
  // Stars earned later show the next time the window opens.
  ui::UIMgr::CloseWnd<ui::LevelSelectWnd>();
  w.Frames(20);
  w.services.prefs->SetInt("LevelStars4", 3);
  ui::UIMgr::OpenWnd<ui::LevelSelectWnd>();
  w.Frames(20);
  // The same button objects are read after reopening, so the window must refresh its labels each
  // time it opens. Index 3 is scene 5, level 4, which showed empty stars before.
  EXPECT_EQ(buttons[3]->stars->text, "★★★");
}

TEST(LevelProgress, StarsFollowTheHitRate) {
  struct Case {
    int percent, stars;
  };
  // The pairs 59/60 and 99/100 sit on either side of the two thresholds; even a rate of 0 earns
  // one star.
  for (const Case c : {Case{0, 1}, Case{59, 1}, Case{60, 2}, Case{99, 2}, Case{100, 3}})
    EXPECT_EQ(ui::StarsForHitRate(c.percent), c.stars) << c.percent << " %";
}

TEST(GameWindows, SettingsSilenceTheSoundsAndScaleTheAim) {
  GameWorld w;
  w.Load(kMenu);
  w.Frames(2);
  auto* settings = w.Window<ui::SettingsWnd>();
  ui::UIMgr::OpenWnd<ui::SettingsWnd>();
  w.Frames(20);
  settings->soundToggle->SetIsOn(false);
  // The fallback of 1 makes a missing key read as on, so a 0 proves that the toggle wrote to the
  // store.
  EXPECT_EQ(w.services.prefs->GetInt(ui::settings::kSoundOnKey, 1), 0);
  for (int i = 0; i < 3; ++i) settings->fasterButton->Press();
  EXPECT_FLOAT_EQ(ui::settings::AimSensitivity(w.services.prefs), 1.75f);
  // Three presses reached 1.75; six more must stop at 2.0, with the presses made at the limit
  // changing nothing.
  for (int i = 0; i < 6; ++i) settings->fasterButton->Press();
  EXPECT_FLOAT_EQ(ui::settings::AimSensitivity(w.services.prefs), 2.0f) << "kept within its range";
  EXPECT_EQ(settings->sensitivityText->text, "2.00x");

  // The level is loaded after the changes made in the menu, so its camera and sounds must take
  // them from what was stored.
  w.Load(2);
  w.Frames(2);
  auto* camera = w.world.FindObjectOfType<gameplay::MainCamera>();
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->sensitivity(), 2.0f);
  gameplay::soundmanager* sound = gameplay::soundmanager::instance.get();
  ASSERT_NE(sound, nullptr);
  for (auto clip : {&gameplay::soundmanager::bodyhit, &gameplay::soundmanager::headshot,
                    &gameplay::soundmanager::coin, &gameplay::soundmanager::levelcomplete}) {
    // PlayClip has to report success even with the sounds off, so its result cannot show silence;
    // the audio source is asked about the clip itself.
    ASSERT_TRUE(gameplay::soundmanager::PlayClip(clip));
    EXPECT_FALSE(sound->_As->IsPlaying(*(sound->*clip))) << "sound effects are off";
  }
  // Turned on again without reloading the level: the next clip must be heard, which also shows
  // that the silence above came from the setting.
  ui::settings::SetSoundOn(w.services.prefs, true);
  gameplay::soundmanager::PlayClip(&gameplay::soundmanager::coin);
  EXPECT_TRUE(sound->_As->IsPlaying(*sound->coin));
}

TEST(GameWindows, TheReturnButtonLoadsTheMenuDirectlyAndSwitchesTheGroups) {
  GameWorld w;
  // The menu is visited first so that its group exists and can be seen to hide when the level is
  // entered.
  w.Load(kMenu);
  w.Load(3);
  w.Frames(2);
  // Entered directly, without the loading window: the groups follow the level all the same.
  EXPECT_FALSE(w.Get<ui::MenuGroup>()->isVisible());
  EXPECT_TRUE(w.Get<ui::InGameGroup>()->isVisible());
  eng::GameObject* o = w.world.CreateObject("Return");
  auto* button = o->AddComponent<ui::ReturnMainMenuBtn>();
  w.Frames(1);
  button->ReturnToMainMenu();
  // A few frames are enough, as this path does not go through the loading window that FinishSwitch
  // waits for.
  w.Frames(3);
  EXPECT_EQ(w.scene(), kMenu);
  EXPECT_FALSE(w.mgr()->loadingWnd) << "no loading window";
  EXPECT_TRUE(w.Get<ui::MenuGroup>()->isVisible());
  EXPECT_FALSE(w.Get<ui::InGameGroup>()->isVisible());
}

}  // namespace
