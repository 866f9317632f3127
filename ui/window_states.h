#pragma once
/// State behaviours that a window's animation controller carries to report back to the window
/// on its own object: entering a state with `OnUIOpen` runs the window's OnOpenFinish, with
/// `OnUIClose` its OnHideFinish, with `OnUIEmpty` its OnEnterEmpty. Each keeps the window it
/// last reported to in `baseWnd`.
///
/// File form, in an Animator state: "behaviours": [{"type": "OnUIOpen"}].

#include "engine/core/handle.h"
#include "engine/ui/animator.h"

namespace ui {

class UIWindowEntity;

class OnUIOpen : public eng::ui::StateBehaviour {
  ENGINE_COMPONENT(OnUIOpen, eng::ui::StateBehaviour)

 public:
  eng::Ref<UIWindowEntity> baseWnd;
  void OnStateEnter(eng::ui::Animator& animator, const eng::ui::AnimatorState& state) override;
};

class OnUIClose : public eng::ui::StateBehaviour {
  ENGINE_COMPONENT(OnUIClose, eng::ui::StateBehaviour)

 public:
  eng::Ref<UIWindowEntity> baseWnd;
  void OnStateEnter(eng::ui::Animator& animator, const eng::ui::AnimatorState& state) override;
};

class OnUIEmpty : public eng::ui::StateBehaviour {
  ENGINE_COMPONENT(OnUIEmpty, eng::ui::StateBehaviour)

 public:
  eng::Ref<UIWindowEntity> baseWnd;
  void OnStateEnter(eng::ui::Animator& animator, const eng::ui::AnimatorState& state) override;
};

}  // namespace ui
