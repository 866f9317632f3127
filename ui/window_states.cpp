/*
 * Forwards state entry on an animation controller to the window on the same object, one window
 * hook per behaviour type. The window is looked up on each entry, and nothing runs when the object
 * has none.
 */
#include "ui/window_states.h"

#include "engine/core/type_builder.h"
#include "ui/ui_window_entity.h"

namespace ui {

ENGINE_REGISTER(OnUIOpen)
ENGINE_REGISTER(OnUIClose)
ENGINE_REGISTER(OnUIEmpty)

void OnUIOpen::Reflect(eng::TypeBuilder<OnUIOpen>& t) {
  t.Field("baseWnd", &OnUIOpen::baseWnd);
}
void OnUIClose::Reflect(eng::TypeBuilder<OnUIClose>& t) {
  t.Field("baseWnd", &OnUIClose::baseWnd);
}
void OnUIEmpty::Reflect(eng::TypeBuilder<OnUIEmpty>& t) {
  t.Field("baseWnd", &OnUIEmpty::baseWnd);
}

void OnUIOpen::OnStateEnter(eng::ui::Animator& animator, const eng::ui::AnimatorState&) {
  baseWnd = animator.GetComponent<UIWindowEntity>();
  if (UIWindowEntity* w = baseWnd.get()) w->OnOpenFinish();
}

void OnUIClose::OnStateEnter(eng::ui::Animator& animator, const eng::ui::AnimatorState&) {
  baseWnd = animator.GetComponent<UIWindowEntity>();
  // Completes an animated hide: the base hook deactivates the object that OnHideAnimation left
  // active.
  if (UIWindowEntity* w = baseWnd.get()) w->OnHideFinish();
}

void OnUIEmpty::OnStateEnter(eng::ui::Animator& animator, const eng::ui::AnimatorState&) {
  baseWnd = animator.GetComponent<UIWindowEntity>();
  // The base hook disables the very controller that is entering this state.
  if (UIWindowEntity* w = baseWnd.get()) w->OnEnterEmpty();
}

}  // namespace ui
