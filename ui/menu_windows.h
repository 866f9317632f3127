#pragma once
/// The menu's further windows and a button that opens or closes a window by its type name.
///
/// - LevelSelectWnd: the levels in a grid (one LevelButton each). A level is open when its
///   scene index is at most the stored "level" (default 2, the first level); a tap on an open
///   level enters it behind the loading window. An open level shows the best stars earned in it
///   ("LevelStars<n>", ui/level_progress.h; "☆☆☆" before its first clear).
/// - SettingsWnd: sound effects and music on or off, and the aim sensitivity (ui/game_settings.h), written
///   to the preferences store at each change.
/// - WndButton: a click opens (or closes) the registered window of the type it names, e.g.
///   {"type": "WndButton", "window": "SettingsWnd"}.

#include <string>

#include "engine/core/handle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "ui/ui_window_entity.h"

namespace ui {

class LevelButton : public eng::Component {
  ENGINE_COMPONENT(LevelButton, eng::Component)

 public:
  /// The level's scene index.
  int scene = 2;
  /// The level's number.
  eng::Ref<eng::ui::Text> label;
  /// Shown while the level is locked.
  eng::Ref<eng::GameObject> lockIcon;
  /// The best stars earned in the level ("★★☆"), hidden while it is locked; optional.
  eng::Ref<eng::ui::Text> stars;

  bool unlocked() const { return unlocked_; }
  /// Opens or locks the button for the stored level `storedLevel` of `sceneCount` scenes, and
  /// shows `bestStars` (0 to 3) while it is open.
  void Refresh(int storedLevel, int sceneCount, int bestStars);
  void OnClick();

 protected:
  void Start() override;

 private:
  bool unlocked_ = false;
};

class LevelSelectWnd : public UIWindowEntity {
  ENGINE_COMPONENT(LevelSelectWnd, UIWindowEntity)

 public:
  /// Refreshes every level button, then shows the window.
  void OnShow() override;
};

class SettingsWnd : public UIWindowEntity {
  ENGINE_COMPONENT(SettingsWnd, UIWindowEntity)

 public:
  eng::Ref<eng::ui::Toggle> soundToggle;
  /// Background music on or off; optional.
  eng::Ref<eng::ui::Toggle> musicToggle;
  eng::Ref<eng::ui::Text> sensitivityText;
  eng::Ref<eng::ui::Button> slowerButton;
  eng::Ref<eng::ui::Button> fasterButton;

  /// Shows the stored settings, then the window.
  void OnShow() override;
  void SetSound(bool on);
  void SetMusic(bool on);
  void Slower();
  void Faster();

 protected:
  void Start() override;

 private:
  void Step(float delta);
  void ShowValues();
};

class WndButton : public eng::Component {
  ENGINE_COMPONENT(WndButton, eng::Component)

 public:
  /// The type name of the window ("LevelSelectWnd").
  std::string window;
  /// True: open the window; false: close it.
  bool open = true;

  void OnClick();

 protected:
  void Start() override;
};

/// Shows (or hides) another object when its button is clicked: a panel that is not a managed
/// window, such as the treasure box.
class ShowObjectBtn : public eng::Component {
  ENGINE_COMPONENT(ShowObjectBtn, eng::Component)

 public:
  eng::Ref<eng::GameObject> target;
  /// True: show the target; false: hide it.
  bool show = true;

  void OnClick();

 protected:
  void Start() override;
};

}  // namespace ui
