/*
 * Shows stored progress and settings in the menu's windows and acts on their buttons, which get
 * their click handlers in Start. LevelSelectWnd reads the stored level and stars when it is shown
 * and pushes them into its LevelButtons; a click on an open one closes the window and hands its
 * scene to ScenarioMgr. SettingsWnd writes a change to the preferences first and then redraws from
 * them, so the store and not the window holds the settings. WndButton finds its window by type
 * name, ShowObjectBtn its object by reference.
 */
#include "ui/menu_windows.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "ui/game_settings.h"
#include "ui/level_progress.h"
#include "ui/scenario_mgr.h"
#include "ui/ui_mgr.h"

namespace ui {

ENGINE_REGISTER(LevelButton)
ENGINE_REGISTER(LevelSelectWnd)
ENGINE_REGISTER(SettingsWnd)
ENGINE_REGISTER(WndButton)
ENGINE_REGISTER(ShowObjectBtn)

namespace {
const eng::Color kOpenLabel{1, 1, 1, 1};
const eng::Color kLockedLabel{0.55f, 0.6f, 0.68f, 1};

}  // namespace

// LevelButton ------------------------------------------------------------------------------------

void LevelButton::Reflect(eng::TypeBuilder<LevelButton>& t) {
  t.Field("scene", &LevelButton::scene)
      .Field("label", &LevelButton::label)
      .Field("lockIcon", &LevelButton::lockIcon)
      .Field("stars", &LevelButton::stars)
      .Method("OnClick", &LevelButton::OnClick);
}

void LevelButton::Start() {
  eng::ui::WhenClicked(GetComponent<eng::ui::Button>(), this, [this] { OnClick(); });
}

void LevelButton::Refresh(int storedLevel, int sceneCount, int bestStars) {
  // With a stored level of 4 and 10 scenes, scenes 2 to 4 are open. The scene count bound keeps a
  // button locked when its scene is not in the list, however high the stored level is.
  unlocked_ = scene >= kDefaultLevel && scene < sceneCount && scene <= storedLevel;
  if (auto* button = GetComponent<eng::ui::Button>()) button->SetInteractable(unlocked_);
  if (eng::GameObject* lock = lockIcon.get()) lock->SetActive(!unlocked_);
  if (eng::ui::Text* l = label.get()) l->color = unlocked_ ? kOpenLabel : kLockedLabel;
  if (eng::ui::Text* s = stars.get()) {
    s->SetText(StarsText(bestStars));
    s->gameObject()->SetActive(unlocked_);
  }
}

void LevelButton::OnClick() {
  // OnClick is also registered as a method, so it checks the lock itself and does not rely on the
  // button being non-interactable. Until the first Refresh the level counts as locked.
  if (!unlocked_) return;
  UIMgr::CloseWnd<LevelSelectWnd>();
  if (ScenarioMgr* mgr = ScenarioMgr::Instance(world())) mgr->SwitchToScene(scene);
}

// LevelSelectWnd ---------------------------------------------------------------------------------

void LevelSelectWnd::Reflect(eng::TypeBuilder<LevelSelectWnd>&) {}

void LevelSelectWnd::OnShow() {
  eng::World& w = world();
  const eng::Prefs* prefs = w.service<eng::Prefs>();
  const int stored = StoredLevel(prefs);
  // The store is read again at each showing, so a level cleared since the last one appears open.
  // This comes before the base OnShow so that the window does not appear with old locks and stars.
  for (LevelButton* b : gameObject()->GetComponentsInChildren<LevelButton>(true))
    b->Refresh(stored, w.sceneCount(), StoredStars(prefs, b->scene));
  UIWindowEntity::OnShow();
}

// SettingsWnd ------------------------------------------------------------------------------------

void SettingsWnd::Reflect(eng::TypeBuilder<SettingsWnd>& t) {
  t.Field("soundToggle", &SettingsWnd::soundToggle)
      .Field("musicToggle", &SettingsWnd::musicToggle)
      .Field("sensitivityText", &SettingsWnd::sensitivityText)
      .Field("slowerButton", &SettingsWnd::slowerButton)
      .Field("fasterButton", &SettingsWnd::fasterButton)
      .Method("SetSound", &SettingsWnd::SetSound)
      .Method("SetMusic", &SettingsWnd::SetMusic)
      .Method("Slower", &SettingsWnd::Slower)
      .Method("Faster", &SettingsWnd::Faster);
}

void SettingsWnd::Start() {
  // The listener holds a Ref and looks the window up at each call, so a toggle that outlives the
  // window does nothing.
  if (eng::ui::Toggle* toggle = soundToggle.get())
    toggle->onValueChanged.AddListener([ref = eng::Ref<SettingsWnd>(this)](const eng::Arg& a) {
      if (SettingsWnd* self = ref.get()) self->SetSound(a.flag);
    });
  if (eng::ui::Toggle* toggle = musicToggle.get())
    toggle->onValueChanged.AddListener([ref = eng::Ref<SettingsWnd>(this)](const eng::Arg& a) {
      if (SettingsWnd* self = ref.get()) self->SetMusic(a.flag);
    });
  eng::ui::WhenClicked(slowerButton.get(), this, [this] { Slower(); });
  eng::ui::WhenClicked(fasterButton.get(), this, [this] { Faster(); });
}

void SettingsWnd::OnShow() {
  ShowValues();
  UIWindowEntity::OnShow();
}

// Redraws all controls from the store; OnShow and every setter end up here, so the window has one
// path from stored values to what is seen.
void SettingsWnd::ShowValues() {
  const eng::Prefs* prefs = world().service<eng::Prefs>();
  // The toggles are set without notifying. A notification would call SetSound or SetMusic, which
  // call ShowValues again.
  if (eng::ui::Toggle* toggle = soundToggle.get())
    toggle->SetIsOnWithoutNotify(settings::SoundOn(prefs));
  if (eng::ui::Toggle* toggle = musicToggle.get())
    toggle->SetIsOnWithoutNotify(settings::MusicOn(prefs));
  const float f = settings::AimSensitivity(prefs);
  if (eng::ui::Text* label = sensitivityText.get()) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2fx", static_cast<double>(f));
    label->SetText(text);
  }
  // Each button goes dead at its own end of the range, so at the minimum only the faster one can
  // be pressed.
  if (auto* b = slowerButton.get()) b->SetInteractable(f > settings::kMinSensitivity);
  if (auto* b = fasterButton.get()) b->SetInteractable(f < settings::kMaxSensitivity);
}

void SettingsWnd::SetSound(bool on) {
  settings::SetSoundOn(world().service<eng::Prefs>(), on);
  ShowValues();
}

void SettingsWnd::SetMusic(bool on) {
  settings::SetMusicOn(world().service<eng::Prefs>(), on);
  ShowValues();
}

void SettingsWnd::Slower() {
  Step(-settings::kSensitivityStep);
}
void SettingsWnd::Faster() {
  Step(settings::kSensitivityStep);
}

void SettingsWnd::Step(float delta) {
  eng::Prefs* prefs = world().service<eng::Prefs>();
  // The step starts from the stored value, not from the label, which is rounded to two decimals.
  settings::SetAimSensitivity(prefs, settings::AimSensitivity(prefs) + delta);
  ShowValues();
}

// WndButton --------------------------------------------------------------------------------------

void WndButton::Reflect(eng::TypeBuilder<WndButton>& t) {
  t.Field("window", &WndButton::window)
      .Field("open", &WndButton::open)
      .Method("OnClick", &WndButton::OnClick);
}

void WndButton::Start() {
  eng::ui::WhenClicked(GetComponent<eng::ui::Button>(), this, [this] { OnClick(); });
}

void WndButton::OnClick() {
  // The name is looked up at click time, so a misspelt or non-window type shows up as a logged
  // error on the click, not when the button is created.
  const eng::TypeInfo* type = eng::TypeRegistry::Get().Find(window);
  if (!type || !type->IsA(UIWindowEntity::StaticType())) {
    eng::log::Error("WndButton: \"" + window + "\" is not a window type");
    return;
  }
  if (open)
    UIMgr::OpenWnd(*type);
  else
    UIMgr::CloseWnd(*type);
}

// ShowObjectBtn ----------------------------------------------------------------------------------

void ShowObjectBtn::Reflect(eng::TypeBuilder<ShowObjectBtn>& t) {
  t.Field("target", &ShowObjectBtn::target)
      .Field("show", &ShowObjectBtn::show)
      .Method("OnClick", &ShowObjectBtn::OnClick);
}

void ShowObjectBtn::Start() {
  eng::ui::WhenClicked(GetComponent<eng::ui::Button>(), this, [this] { OnClick(); });
}

void ShowObjectBtn::OnClick() {
  if (eng::GameObject* o = target.get()) o->SetActive(show);
}

}  // namespace ui
