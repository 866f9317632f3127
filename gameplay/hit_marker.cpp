/*
 * Drives a short pop and fade from a single age counter. Show sets the age to 0, Update advances
 * it and returns it to -1 at the end, and Pose turns it into opacity and scale; a negative age
 * means hidden.
 */
#include "gameplay/hit_marker.h"

#include <algorithm>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace gameplay {

ENGINE_REGISTER(HitMarker)

void HitMarker::Reflect(eng::TypeBuilder<HitMarker>& t) {
  t.Field("showSeconds", &HitMarker::showSeconds).Field("popScale", &HitMarker::popScale).Method("Show", &HitMarker::Show);
}

bool HitMarker::ShowAll(eng::World& world) {
  const auto markers = world.FindObjectsOfType<HitMarker>();
  for (HitMarker* m : markers) m->Show();
  return !markers.empty();
}

void HitMarker::Awake() { Pose(); }

void HitMarker::Show() {
  age_ = 0;
  fresh_ = true;
  Pose();
}

float HitMarker::alpha() const {
  // With 0.45 s in total, opacity is 1 up to 0.18 s, 0.5 at 0.315 s and 0 at 0.45 s. A duration of
  // 0 or less stays invisible and avoids the division.
  if (age_ < 0 || !(showSeconds > 0)) return 0.0f;
  // Full for the first 40 %, then fading out.
  const double u = age_ / showSeconds;
  return static_cast<float>(std::clamp(u < 0.4 ? 1.0 : 1.0 - (u - 0.4) / 0.6, 0.0, 1.0));
}

void HitMarker::Update() {
  if (age_ < 0) return;
  // The frame of the hit is drawn at full strength; the count starts with the next.
  if (fresh_)
    fresh_ = false;
  else
    age_ += world().time().unscaledDeltaTime();
  if (age_ >= showSeconds) age_ = -1;
  Pose();
}

void HitMarker::Pose() {
  if (auto* group = GetComponent<eng::ui::CanvasGroup>()) group->alpha = alpha();
  // The pop takes the first quarter: with 0.45 s and scale 1.35, the scale is 1.175 at about 0.056
  // s and 1 from 0.1125 s. Hidden markers rest at scale 1.
  const double u = age_ < 0 || !(showSeconds > 0) ? 1.0 : std::min(1.0, age_ / (0.25 * showSeconds));
  const float s = popScale + (1.0f - popScale) * static_cast<float>(u);
  transform().SetLocalScale({s, s, 1.0f});
}

}  // namespace gameplay
