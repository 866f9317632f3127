/*
 * Turns button clicks and the Esc key into calls on UIMgr, which opens and closes windows, and on
 * the World's ScenarioMgr, which changes scenes. Each component wires its buttons once, in Awake
 * or Start, to its own public methods, so a click and a direct call take the same path. No level
 * or pause state is cached here: the stored level, the active scene and the pause window's
 * visibility are read when needed. The scene manager, the advert port and the input service may
 * each be absent, and the step that needs one is then skipped.
 */
#include "ui/game_windows.h"

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "ui/advert_port.h"
#include "ui/game_groups.h"
#include "ui/level_progress.h"
#include "ui/scenario_mgr.h"
#include "ui/ui_mgr.h"

namespace ui {

ENGINE_REGISTER(MenuWnd)
ENGINE_REGISTER(InGameWnd)
ENGINE_REGISTER(CurrencyWnd)
ENGINE_REGISTER(PauseWnd)
ENGINE_REGISTER(PauseBtn)
ENGINE_REGISTER(ReturnMainMenuBtn)

namespace {
int StoredLevel(const eng::World& world) {
  // The qualifier is needed: an unqualified call would find this function first, which hides the
  // one in ui that takes the preferences.
  return ui::StoredLevel(world.service<eng::Prefs>());
}

}  // namespace

// MenuWnd ----------------------------------------------------------------------------------------

void MenuWnd::Reflect(eng::TypeBuilder<MenuWnd>& t) {
  t.Field("StartBtn", &MenuWnd::StartBtn)
      .Field("levelText", &MenuWnd::levelText)
      .Method("StartBtnOnClick", &MenuWnd::StartBtnOnClick);
}

void MenuWnd::OnShow() {
  if (eng::ui::Text* label = levelText.get()) {
    const eng::World& w = world();
    const int level = StoredLevel(w);
    // The last scene index is already too high: with 6 scenes, a stored 4 is named, while 5 gives
    // the random label. A scene without info gets that label too.
    const eng::SceneInfo* info = level < w.sceneCount() - 1 ? w.sceneInfo(level) : nullptr;
    label->SetText(info ? "关卡 " + info->name : "随机关卡");
  }
  UIWindowEntity::OnShow();
}

void MenuWnd::Awake() {
  eng::ui::WhenClicked(StartBtn.get(), this, [this] { StartBtnOnClick(); });
}

void MenuWnd::StartBtnOnClick() {
  // The scene is worked out anew on each click, not taken from the label, so a change to this
  // choice must be matched in OnShow for the label to stay true.
  const int scene = SceneToEnter(world());
  if (ScenarioMgr* mgr = ScenarioMgr::Instance(world())) mgr->SwitchToScene(scene);
}

// InGameWnd, CurrencyWnd -------------------------------------------------------------------------

void InGameWnd::Reflect(eng::TypeBuilder<InGameWnd>&) {}
void CurrencyWnd::Reflect(eng::TypeBuilder<CurrencyWnd>&) {}

// PauseWnd ---------------------------------------------------------------------------------------

void PauseWnd::Reflect(eng::TypeBuilder<PauseWnd>& t) {
  t.Field("returnToMainMenuButton", &PauseWnd::returnToMainMenuButton)
      .Field("restartGameButton", &PauseWnd::restartGameButton)
      .Field("continueGameButton", &PauseWnd::continueGameButton)
      .Field("escHint", &PauseWnd::escHint)
      .Method("ReturnToMainMenu", &PauseWnd::ReturnToMainMenu)
      .Method("RestartGame", &PauseWnd::RestartGame)
      .Method("ContinueGame", &PauseWnd::ContinueGame);
}

void PauseWnd::Start() {
  eng::ui::WhenClicked(returnToMainMenuButton.get(), this, [this] { ReturnToMainMenu(); });
  eng::ui::WhenClicked(restartGameButton.get(), this, [this] { RestartGame(); });
  eng::ui::WhenClicked(continueGameButton.get(), this, [this] { ContinueGame(); });
}

namespace {
bool KeyboardPresent(const eng::World& world) {
  const eng::Input* input = world.service<eng::Input>();
  // Without an input service the answer is no keyboard, which keeps the Esc line hidden.
  return input && input->keyboardPresent();
}
}  // namespace

void PauseWnd::Update() {
  eng::GameObject* hint = escHint.get();
  // Compares the hint's own active flag, so SetActive is called only when the keyboard's presence
  // has changed, not every frame.
  if (hint && hint->activeSelf() != KeyboardPresent(world())) hint->SetActive(!hint->activeSelf());
}

// Replaces the base OnShow without calling it, so behaviour added there does not reach this
// window. The hint is set before the window becomes visible, so it is already right when the
// window appears.
void PauseWnd::OnShow() {
  if (eng::GameObject* hint = escHint.get()) hint->SetActive(KeyboardPresent(world()));
  SetVisible(true);
  OnOpenAnimation();
  if (AdvertPort* ads = world().service<AdvertPort>()) ads->ShowPauseNative();
}

void PauseWnd::ReturnToMainMenu() {
  UIMgr::CloseWnd<PauseWnd>();
  if (ScenarioMgr* mgr = ScenarioMgr::Instance(world())) mgr->SwitchScenario(ScenarioEnum::Menu);
}

void PauseWnd::RestartGame() {
  eng::World& w = world();
  // Read before the switch is requested, while the level being restarted is still the active
  // scene. An index below ScenarioEnum::Scene is no level, so the restart then enters
  // ScenarioEnum::Scene instead.
  const int playing = w.activeScene().buildIndex();
  UIMgr::CloseWnd<PauseWnd>();
  UIMgr::OpenGroup<InGameGroup>();
  if (ScenarioMgr* mgr = ScenarioMgr::Instance(w))
    mgr->SwitchToScene(playing >= static_cast<int>(ScenarioEnum::Scene)
                           ? playing
                           : static_cast<int>(ScenarioEnum::Scene));
}

void PauseWnd::ContinueGame() {
  UIMgr::CloseWnd<PauseWnd>();
}

// PauseBtn ---------------------------------------------------------------------------------------

void PauseBtn::Reflect(eng::TypeBuilder<PauseBtn>& t) {
  t.Field("button", &PauseBtn::button).Method("OnClick", &PauseBtn::OnClick);
}

void PauseBtn::Awake() {
  // A button assigned beforehand is kept; otherwise the one on this object is used, and Start
  // wires whichever was found.
  if (!button) button = GetComponent<eng::ui::Button>();
}

void PauseBtn::Start() {
  eng::ui::WhenClicked(button.get(), this, [this] { OnClick(); });
}

void PauseBtn::OnClick() {
  UIMgr::OpenWnd<PauseWnd>();
}

void PauseBtn::Update() {
  const eng::Input* input = world().service<eng::Input>();
  if (!input || !input->GetKeyDown(eng::Key::Escape)) return;
  // Asks the window itself instead of keeping a flag, so Esc stays in step when the window was
  // closed by its own buttons. With no pause window registered, the press goes to OpenWnd.
  const UIWindowEntity* pause = UIMgr::Registered(PauseWnd::StaticType());
  if (pause && pause->Visible())
    UIMgr::CloseWnd<PauseWnd>();
  else
    UIMgr::OpenWnd<PauseWnd>();
}

// ReturnMainMenuBtn ------------------------------------------------------------------------------

void ReturnMainMenuBtn::Reflect(eng::TypeBuilder<ReturnMainMenuBtn>& t) {
  t.Method("ReturnToMainMenu", &ReturnMainMenuBtn::ReturnToMainMenu);
}

void ReturnMainMenuBtn::Start() {
  // There is no button field to assign, so the Button must sit on this same object.
  eng::ui::WhenClicked(GetComponent<eng::ui::Button>(), this, [this] { ReturnToMainMenu(); });
}

void ReturnMainMenuBtn::ReturnToMainMenu() {
  if (ScenarioMgr* mgr = ScenarioMgr::Instance(world()))
    mgr->LoadWithoutWindow(static_cast<int>(ScenarioEnum::Menu));
}

}  // namespace ui
