#pragma once
/// Groups: screen-level containers of windows (the menu, the in-game interface), each drawing
/// on its own layer of sorting order `Priority` × 100. A group's object carries a Canvas; its
/// windows (ui/ui_window_entity.h) are below it.
///
/// CREATION (Awake): the group registers itself with UIMgr under its concrete type; a second
/// group of a type already registered (the same group met again in a later scene) destroys its
/// whole object and stops. Registration runs OnInit, which collects every window below the
/// group (inactive ones too), registers each with UIMgr, points it at this group, hides it, and
/// shows the group. Then the canvas draws at its own order and the group's object is kept
/// across scene changes.
///
/// OnShow activates the group's object and shows exactly the windows of `OpenWindowArr`;
/// OnHide deactivates it and hides every window. When the group goes, its windows leave
/// UIMgr's registry; its own entry there then reads as absent.

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace ui {

class UIWindowEntity;

class UIGroupEntity : public eng::Component {
  ENGINE_COMPONENT(UIGroupEntity, eng::Component)

 public:
  /// Drawing priority (set in the scene): the canvas draws at sorting order priority × 100.
  int priority = 0;
  /// Every window below the group, in hierarchy order (filled by OnInit).
  std::vector<eng::Ref<UIWindowEntity>> windowArr;
  /// The windows shown whenever the group is shown (set in the scene; may hold gaps).
  std::vector<eng::Ref<UIWindowEntity>> OpenWindowArr;
  bool visible = false;

  virtual int Priority() const { return priority; }
  bool isVisible() const { return visible; }

  virtual void OnInit();
  virtual void OnShow();
  virtual void OnHide();

 protected:
  /// Stores the flag and activates or deactivates the group's object.
  void SetVisible(bool on);

  void Awake() override;
  /// Unregisters the group's windows (not overridable).
  void OnDestroy() final;
};

}  // namespace ui
