#pragma once
/// The game's windows and buttons: the menu window with its start button, the in-game window,
/// the currency window, the pause window with its three buttons, the pause button and a
/// stand-alone return-to-menu button.
///
/// | window / button    | group        | what it does                                            |
/// |--------------------|--------------|---------------------------------------------------------|
/// | MenuWnd            | MenuGroup    | start: the level stored under "level" (default 2) while  |
/// |                    |              | it is below the last scene index, else a scene drawn    |
/// |                    |              | from 1 to N − 2; entered behind the loading window      |
/// | CurrencyWnd        | MenuGroup    | holds the currency labels and add buttons               |
/// | InGameWnd          | InGameGroup  | holds the pause button                                  |
/// | PauseWnd           | InGameGroup  | shown over the running level (time is not stopped);     |
/// |                    |              | asks for the pause native advert each time it shows;    |
/// |                    |              | menu, restart (the level being played), continue; its   |
/// |                    |              | "按 Esc 继续" line only with a keyboard                  |
/// | PauseBtn           |              | opens the pause window (Esc opens and closes it)         |
/// | ReturnMainMenuBtn  |              | loads the menu scene directly                           |

#include "engine/core/handle.h"
#include "engine/ui/selectable.h"
#include "ui/ui_window_entity.h"

namespace ui {

class MenuWnd : public UIWindowEntity {
  ENGINE_COMPONENT(MenuWnd, UIWindowEntity)

 public:
  eng::Ref<eng::ui::Button> StartBtn;
  /// Shows which level the start button enters (may be absent).
  eng::Ref<eng::ui::Text> levelText;

  /// Enters the stored level (see the table above).
  void StartBtnOnClick();
  /// Shows the window with the level the start button enters.
  void OnShow() override;

 protected:
  /// Wires the start button; the window's OnInit runs through its group's registration.
  void Awake() override;
};

class InGameWnd : public UIWindowEntity {
  ENGINE_COMPONENT(InGameWnd, UIWindowEntity)
};

class CurrencyWnd : public UIWindowEntity {
  ENGINE_COMPONENT(CurrencyWnd, UIWindowEntity)
};

class PauseWnd : public UIWindowEntity {
  ENGINE_COMPONENT(PauseWnd, UIWindowEntity)

 public:
  eng::Ref<eng::ui::Button> returnToMainMenuButton;
  eng::Ref<eng::ui::Button> restartGameButton;
  eng::Ref<eng::ui::Button> continueGameButton;
  /// The "按 Esc 继续" line (may be absent): shown only while the player has a keyboard
  /// (eng::Input::keyboardPresent: a desktop, or any key pressed in this run).
  eng::Ref<eng::GameObject> escHint;

  /// Shows the window and asks for the pause native advert.
  void OnShow() override;
  /// Keeps the Esc line to the keyboard's presence while the window is up.
  void Update() override;
  /// Closes the window and switches to the menu behind the loading window.
  void ReturnToMainMenu();
  /// Closes the window, shows the in-game group and loads the level being played again behind
  /// the loading window.
  void RestartGame();
  void ContinueGame();

 protected:
  void Start() override;
};

class PauseBtn : public eng::Component {
  ENGINE_COMPONENT(PauseBtn, eng::Component)

 public:
  eng::Ref<eng::ui::Button> button;
  void OnClick();
  /// Esc toggles the pause window.
  void Update() override;

 protected:
  void Awake() override;
  void Start() override;
};

class ReturnMainMenuBtn : public eng::Component {
  ENGINE_COMPONENT(ReturnMainMenuBtn, eng::Component)

 public:
  /// Loads the menu scene at once (no loading window); the in-game group is closed and the
  /// menu group shown once the menu is in.
  void ReturnToMainMenu();

 protected:
  void Start() override;
};

}  // namespace ui
