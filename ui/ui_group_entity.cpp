/*
 * Manages a group of windows as one unit. Awake claims the group's place with UIMgr, OnInit
 * gathers and registers the windows below it, and from then on OnShow and OnHide switch the group
 * and its windows together. Two lists drive this: windowArr holds every window found,
 * OpenWindowArr those that open with the group.
 */
#include "ui/ui_group_entity.h"

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "ui/ui_mgr.h"
#include "ui/ui_window_entity.h"

namespace ui {

ENGINE_REGISTER(UIGroupEntity)

void UIGroupEntity::Reflect(eng::TypeBuilder<UIGroupEntity>& t) {
  t.Field("priority", &UIGroupEntity::priority)
      .Field("windowArr", &UIGroupEntity::windowArr)
      .Field("OpenWindowArr", &UIGroupEntity::OpenWindowArr)
      .Field("visible", &UIGroupEntity::visible)
      .Method("OnShow", &UIGroupEntity::OnShow)
      .Method("OnHide", &UIGroupEntity::OnHide);
}

void UIGroupEntity::SetVisible(bool on) {
  visible = on;
  eng::GameObject* object = gameObject();
  if (object && !object->doomed()) object->SetActive(on);
}

void UIGroupEntity::Awake() {
  if (!UIMgr::TryRegisterGroupThis(this)) {
    // A refused group removes its whole object and returns before it is kept across scene changes.
    eng::Destroy(gameObject());
    return;
  }
  if (auto* canvas = GetComponent<eng::ui::Canvas>()) {
    canvas->overrideSorting = true;
    // Priority 3 sorts at 300, which leaves 100 orders before priority 4.
    canvas->sortingOrder = Priority() * 100;
  }
  world().DontDestroyOnLoad(gameObject());
}

void UIGroupEntity::OnInit() {
  windowArr.clear();
  for (UIWindowEntity* w : gameObject()->GetComponentsInChildren<UIWindowEntity>(true))
    windowArr.emplace_back(w);
  for (const eng::Ref<UIWindowEntity>& ref : windowArr) {
    UIWindowEntity* w = ref.get();
    if (!w) continue;
    UIMgr::TryRegisterWindow(w);
    w->SetCurrentGroup(this);
    // All windows are hidden first, so the OnShow below leaves only those in OpenWindowArr
    // visible.
    w->SetVisible(false);
  }
  OnShow();
}

void UIGroupEntity::OnShow() {
  SetVisible(true);
  for (const eng::Ref<UIWindowEntity>& ref : OpenWindowArr)
    if (UIWindowEntity* w = ref.get()) w->SetVisible(true);
}

void UIGroupEntity::OnHide() {
  SetVisible(false);
  // Each window is switched off too, so windows opened later do not reappear at the next OnShow.
  for (const eng::Ref<UIWindowEntity>& ref : windowArr)
    if (UIWindowEntity* w = ref.get()) w->SetVisible(false);
}

void UIGroupEntity::OnDestroy() {
  // The windows are doomed with the group, so they are let go by reference, not by type.
  for (const eng::Ref<UIWindowEntity>& ref : windowArr) UIMgr::UnRegisterWindowRef(ref);
}

}  // namespace ui
