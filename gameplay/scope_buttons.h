#pragma once
/// The rifle's three on-screen buttons. Each, when created, looks up the push button on its own
/// object and adds a click action that raises its event on the event hub: `ScopeBtn` raises
/// `Scope`, `ShootBtn` raises `Shoot`, `UnScopeBtn` raises `UnScope`. An object without a push
/// button raises nothing. `UnScopeBtn` first makes touches on the nearly transparent parts of
/// its picture (alpha below 0.1) miss it.

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/selectable.h"
#include "framework/event_mgr.h"

namespace gameplay {

/// What the three buttons share: the push button and the event it raises.
class RifleButton : public eng::Component {
  ENGINE_COMPONENT(RifleButton, eng::Component)

 public:
  /// The push button on this object (found when created).
  eng::Ref<eng::ui::Button> button;

  void Awake() override;

 protected:
  /// The event this button raises.
  virtual fw::EventIDEnum eventId() const = 0;
};

class ScopeBtn : public RifleButton {
  ENGINE_COMPONENT(ScopeBtn, RifleButton)

 protected:
  fw::EventIDEnum eventId() const override { return fw::EventIDEnum::Scope; }
};

class ShootBtn : public RifleButton {
  ENGINE_COMPONENT(ShootBtn, RifleButton)

 protected:
  fw::EventIDEnum eventId() const override { return fw::EventIDEnum::Shoot; }
};

class UnScopeBtn : public RifleButton {
  ENGINE_COMPONENT(UnScopeBtn, RifleButton)

 public:
  /// Alpha below which a touch on the button's picture does not count.
  static constexpr float kHitThreshold = 0.1f;

  void Awake() override;

 protected:
  fw::EventIDEnum eventId() const override { return fw::EventIDEnum::UnScope; }
};

}  // namespace gameplay
