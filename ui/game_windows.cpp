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
int StoredLevel(const eng::World& world) { return ui::StoredLevel(world.service<eng::Prefs>()); }

template <class T>
void OnClickRun(eng::Ref<eng::ui::Button>& button, T* owner, void (T::*fn)()) {
  if (eng::ui::Button* b = button.get())
    b->onClick.AddListener(eng::Ref<eng::Component>(owner), [owner, fn] { (owner->*fn)(); });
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
    const eng::SceneInfo* info = level < w.sceneCount() - 1 ? w.sceneInfo(level) : nullptr;
    label->SetText(info ? "关卡 " + info->name : "随机关卡");
  }
  UIWindowEntity::OnShow();
}

void MenuWnd::Awake() { OnClickRun(StartBtn, this, &MenuWnd::StartBtnOnClick); }

void MenuWnd::StartBtnOnClick() {
  eng::World& w = world();
  const int scenes = w.sceneCount();
  const int level = StoredLevel(w);
  const int scene = level < scenes - 1 ? level : w.random().Range(1, scenes - 1);  // 1 .. N - 2
  if (ScenarioMgr* mgr = ScenarioMgr::Instance(w)) mgr->SwitchToScene(scene);
}

// InGameWnd, CurrencyWnd -------------------------------------------------------------------------

void InGameWnd::Reflect(eng::TypeBuilder<InGameWnd>&) {}
void CurrencyWnd::Reflect(eng::TypeBuilder<CurrencyWnd>&) {}

// PauseWnd ---------------------------------------------------------------------------------------

void PauseWnd::Reflect(eng::TypeBuilder<PauseWnd>& t) {
  t.Field("returnToMainMenuButton", &PauseWnd::returnToMainMenuButton)
      .Field("restartGameButton", &PauseWnd::restartGameButton)
      .Field("continueGameButton", &PauseWnd::continueGameButton)
      .Method("ReturnToMainMenu", &PauseWnd::ReturnToMainMenu)
      .Method("RestartGame", &PauseWnd::RestartGame)
      .Method("ContinueGame", &PauseWnd::ContinueGame);
}

void PauseWnd::Start() {
  OnClickRun(returnToMainMenuButton, this, &PauseWnd::ReturnToMainMenu);
  OnClickRun(restartGameButton, this, &PauseWnd::RestartGame);
  OnClickRun(continueGameButton, this, &PauseWnd::ContinueGame);
}

void PauseWnd::OnShow() {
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
  const int playing = w.activeScene().buildIndex();
  UIMgr::CloseWnd<PauseWnd>();
  UIMgr::OpenGroup<InGameGroup>();
  if (ScenarioMgr* mgr = ScenarioMgr::Instance(w))
    mgr->SwitchToScene(playing >= static_cast<int>(ScenarioEnum::Scene) ? playing : static_cast<int>(ScenarioEnum::Scene));
}

void PauseWnd::ContinueGame() { UIMgr::CloseWnd<PauseWnd>(); }

// PauseBtn ---------------------------------------------------------------------------------------

void PauseBtn::Reflect(eng::TypeBuilder<PauseBtn>& t) {
  t.Field("button", &PauseBtn::button).Method("OnClick", &PauseBtn::OnClick);
}

void PauseBtn::Awake() {
  if (!button) button = GetComponent<eng::ui::Button>();
}

void PauseBtn::Start() { OnClickRun(button, this, &PauseBtn::OnClick); }

void PauseBtn::OnClick() { UIMgr::OpenWnd<PauseWnd>(); }

void PauseBtn::Update() {
  const eng::Input* input = world().service<eng::Input>();
  if (!input || !input->GetKeyDown(eng::Key::Escape)) return;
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
  if (auto* b = GetComponent<eng::ui::Button>())
    b->onClick.AddListener(eng::Ref<eng::Component>(this), [this] { ReturnToMainMenu(); });
}

void ReturnMainMenuBtn::ReturnToMainMenu() {
  if (ScenarioMgr* mgr = ScenarioMgr::Instance(world()))
    mgr->LoadWithoutWindow(static_cast<int>(ScenarioEnum::Menu));
}

}  // namespace ui
