/*
 * Recolours the listed parts gold once at the start if the golden gunner is unlocked; otherwise
 * their materials are left untouched.
 */
#include "gameplay/rifle_skin.h"

#include <algorithm>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "ui/character_card.h"

namespace gameplay {

ENGINE_REGISTER(RifleSkin)

void RifleSkin::Reflect(eng::TypeBuilder<RifleSkin>& t) {
  t.Field("plated", &RifleSkin::plated);
}

eng::Color RifleSkin::Gold(const eng::Color& c) {
  const float luminance = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  // Brightness runs from 0.5 for black up to 1, reached at a luminance of about 0.36, so a black
  // part still turns gold instead of staying black.
  const float k = std::clamp(0.5f + 1.4f * luminance, 0.0f, 1.0f);
  return {1.0f * k, 0.76f * k, 0.26f * k, c.a};
}

void RifleSkin::Start() {
  if (!ui::GoldenGunnerUnlocked(world().service<eng::Prefs>())) return;
  for (const eng::Ref<eng::MeshRenderer>& part : plated)
    if (eng::MeshRenderer* r = part.get()) {
      eng::Material& m = r->material();
      m.SetColor("_BaseColor", Gold(m.GetColor("_BaseColor")));
    }
}

}  // namespace gameplay
