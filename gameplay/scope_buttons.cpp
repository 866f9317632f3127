/*
 * Connects three on-screen buttons to the event hub. The shared Awake finds the push button and
 * adds a click listener, and each subclass supplies its event through eventId; UnScopeBtn also
 * sets its image's hit threshold before running that shared step.
 */
#include "gameplay/scope_buttons.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/ui/graphic.h"

namespace gameplay {

ENGINE_REGISTER(RifleButton)
ENGINE_REGISTER(ScopeBtn)
ENGINE_REGISTER(ShootBtn)
ENGINE_REGISTER(UnScopeBtn)

void RifleButton::Reflect(eng::TypeBuilder<RifleButton>& t) {
  t.Field("button", &RifleButton::button);
}
void ScopeBtn::Reflect(eng::TypeBuilder<ScopeBtn>&) {}
void ShootBtn::Reflect(eng::TypeBuilder<ShootBtn>&) {}
void UnScopeBtn::Reflect(eng::TypeBuilder<UnScopeBtn>&) {}

void RifleButton::Awake() {
  button = GetComponent<eng::ui::Button>();
  if (!button) return;
  // Read once here, so the listener holds the id by value and does not reach back into this
  // object.
  const fw::EventIDEnum id = eventId();
  button->onClick.AddListener(eng::Ref<eng::Component>(this),
                              [id] { fw::EventMgr::CallEvent(id); });
}

void UnScopeBtn::Awake() {
  if (auto* image = GetComponent<eng::ui::Image>())
    image->alphaHitTestMinimumThreshold = kHitThreshold;
  else
    eng::log::Error("UnScopeBtn: \"" + gameObject()->Path() + "\" has no image");
  // Runs with or without an image; without this call the button would get no click action.
  RifleButton::Awake();
}

}  // namespace gameplay
