#pragma once
/// Windows: panels inside a group (ui/ui_group_entity.h) that show and hide through their
/// animation controller.
///
/// A window is hidden (object inactive) → opening (active, the controller plays "OnShow") →
/// shown (the open-finish report came) → closing ("OnHide" plays) → hidden (the hide-finish
/// report deactivated it). Without a controller it goes straight between hidden and shown.
///
/// The reports come from state behaviours on the controller (see ui/window_states.h): a state
/// carrying `OnUIOpen` runs `OnOpenFinish`, one carrying `OnUIClose` runs `OnHideFinish`, one
/// carrying `OnUIEmpty` runs `OnEnterEmpty` (which disables the controller until the next show
/// or hide). The shipped windows enter them when their clips end: "OnShow" → "Shown" (OnUIOpen),
/// "OnHide" → "Hidden" (OnUIClose), "Empty" (OnUIEmpty) the resting state.
///
/// | hook            | run by                                      | base behaviour                  |
/// |-----------------|---------------------------------------------|---------------------------------|
/// | Awake           | the engine, when the object goes live active | OnInit                         |
/// | OnEnable        | the engine, each time the object becomes     | OnShow                         |
/// |                 | active                                       |                                |
/// | OnInit          | Awake; UIMgr::TryRegisterWindow              | take the controller on the      |
/// |                 |                                              | object if `anim` is unset;      |
/// |                 |                                              | visible := the object's own flag|
/// | OnShow          | UIMgr::OpenWnd; OnEnable                     | Visible := true; OnOpenAnimation|
/// | OnOpenAnimation | OnShow                                       | enable `anim`, play "OnShow",   |
/// |                 |                                              | Visible := true (nothing more   |
/// |                 |                                              | without a controller)           |
/// | OnHide          | UIMgr::CloseWnd                              | OnHideAnimation                 |
/// | OnHideAnimation | OnHide                                       | no controller: Visible := false |
/// |                 |                                              | at once; else enable it and     |
/// |                 |                                              | play "OnHide"                   |
/// | OnOpenFinish    | OnUIOpen                                     | nothing                         |
/// | OnEnterEmpty    | OnUIEmpty                                    | disable `anim`                  |
/// | OnHideFinish    | OnUIClose                                    | Visible := false                |
/// | OnRecycle, OnPause, OnResume, OnCoverd, OnUncoverd, OnFocus, OnDefocus, OnDeepChange,      |
/// | OnUpdate: nothing calls them; derived windows may.                                         |
///
/// Writing `Visible` does nothing when the value is unchanged; otherwise it stores it and
/// activates or deactivates the window's object (activating runs OnEnable, hence OnShow).
/// Opening a hidden window of a shown group therefore runs OnShow twice in one call: once
/// directly and once through OnEnable.

#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/animator.h"

namespace ui {

class UIGroupEntity;

class UIWindowEntity : public eng::Component {
  ENGINE_COMPONENT(UIWindowEntity, eng::Component)

 public:
  /// The window's animation controller (set in the template, or found on the object).
  eng::Ref<eng::ui::Animator> anim;
  /// The group that registered the window.
  eng::Ref<UIGroupEntity> currentGroup;
  /// A flag for derived windows; nothing here reads it.
  bool operable = false;
  /// Whether the window's object is active (kept in step by Visible).
  bool visible = false;

  const std::string& WindowName() const;
  void SetWindowName(std::string name);
  UIGroupEntity* CurrentGroup() const;
  void SetCurrentGroup(UIGroupEntity* group);
  bool Operable() const { return operable; }
  void SetOperable(bool on) { operable = on; }
  bool Visible() const { return visible; }
  void SetVisible(bool on);

  virtual void OnInit();
  virtual void OnRecycle() {}
  virtual void OnShow();
  virtual void OnOpenAnimation();
  virtual void OnOpenFinish() {}
  virtual void OnHide();
  virtual void OnHideAnimation();
  virtual void OnEnterEmpty();
  virtual void OnHideFinish();
  virtual void OnPause() {}
  virtual void OnResume() {}
  virtual void OnCoverd() {}
  virtual void OnUncoverd() {}
  virtual void OnFocus() {}
  virtual void OnDefocus() {}
  virtual void OnDeepChange(int _uiGroupDeep, int _depthInUIGroup);
  virtual void OnUpdate() {}

  /// Gives the window a controller: logs "<type>_Anim_已经初始化" when `anim` is already set,
  /// else adds an animation controller to the object if it has none and takes it. (Also the
  /// operation "HM_Reset".)
  void AnimReset();

 protected:
  /// Creation hook: OnInit.
  void Awake() override;
  /// Became-active hook: OnShow.
  void OnEnable() override;
};

}  // namespace ui
