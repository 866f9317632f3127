/*
 * Drives a window's visibility through its object's active flag and, when it has one, its
 * animation controller. Showing activates the object first and then plays "OnShow"; hiding plays
 * "OnHide" and leaves the object active until OnHideFinish. Without a controller, hiding
 * deactivates at once.
 */
#include "ui/ui_window_entity.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "ui/ui_group_entity.h"

namespace ui {

ENGINE_REGISTER(UIWindowEntity)

void UIWindowEntity::Reflect(eng::TypeBuilder<UIWindowEntity>& t) {
  t.Field("anim", &UIWindowEntity::anim)
      .Field("currentGroup", &UIWindowEntity::currentGroup)
      .Field("operable", &UIWindowEntity::operable)
      .Field("visible", &UIWindowEntity::visible)
      .Method("OnShow", &UIWindowEntity::OnShow)
      .Method("OnHide", &UIWindowEntity::OnHide)
      .Method("AnimReset", &UIWindowEntity::AnimReset)
      .Method("HM_Reset", &UIWindowEntity::AnimReset);
}

const std::string& UIWindowEntity::WindowName() const {
  return gameObject()->name();
}
void UIWindowEntity::SetWindowName(std::string name) {
  gameObject()->SetName(std::move(name));
}

UIGroupEntity* UIWindowEntity::CurrentGroup() const {
  return currentGroup.get();
}
void UIWindowEntity::SetCurrentGroup(UIGroupEntity* group) {
  currentGroup = group;
}

void UIWindowEntity::SetVisible(bool on) {
  if (on == visible) return;
  // Stored before SetActive because activation can re-enter here through OnEnable and OnShow. With
  // false → true, the nested SetVisible(true) finds the flag already true and returns, which ends
  // the recursion.
  visible = on;
  eng::GameObject* object = gameObject();
  // An object already being destroyed is left alone; only the flag changes.
  if (object && !object->doomed()) object->SetActive(on);
}

void UIWindowEntity::Awake() {
  OnInit();
}
void UIWindowEntity::OnEnable() {
  OnShow();
}

void UIWindowEntity::OnInit() {
  if (!anim) anim = GetComponent<eng::ui::Animator>();
  // Re-read on each run, since both Awake and registration call this. SetVisible skips equal
  // values, so a stale flag would make it ignore a needed change.
  visible = gameObject()->activeSelf();
}

void UIWindowEntity::OnShow() {
  SetVisible(true);
  OnOpenAnimation();
}

void UIWindowEntity::OnOpenAnimation() {
  eng::ui::Animator* a = anim.get();
  if (!a) return;
  a->SetEnabled(true);
  a->Play("OnShow");
  SetVisible(true);
}

void UIWindowEntity::OnHide() {
  OnHideAnimation();
}

void UIWindowEntity::OnHideAnimation() {
  eng::ui::Animator* a = anim.get();
  if (!a) {
    SetVisible(false);
    return;
  }
  // OnEnterEmpty may have disabled the controller, so it is enabled before playing.
  a->SetEnabled(true);
  a->Play("OnHide");
}

void UIWindowEntity::OnEnterEmpty() {
  if (eng::ui::Animator* a = anim.get()) a->SetEnabled(false);
}

void UIWindowEntity::OnHideFinish() {
  SetVisible(false);
}

void UIWindowEntity::OnDeepChange(int, int) {}

void UIWindowEntity::AnimReset() {
  if (anim) {
    eng::log::Info(typeInfo().name + "_Anim_已经初始化");
    return;
  }
  eng::ui::Animator* a = GetComponent<eng::ui::Animator>();
  if (!a) a = gameObject()->AddComponent<eng::ui::Animator>();
  anim = a;
}

}  // namespace ui
