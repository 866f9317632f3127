/*
 * Runs a HUD mark from one clock, `age_`, which is negative while the mark is hidden. Show
 * restarts the clock at the laid-out position, and ShowAt does the same and then pins the mark to
 * a world point. From then on LateUpdate places the mark, advances the clock and has Pose derive
 * fade and scale from it.
 */
#include "gameplay/hit_marker.h"

#include <algorithm>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render.h"
#include "engine/ui/canvas.h"

namespace gameplay {

ENGINE_REGISTER(HitMarker)

void HitMarker::Reflect(eng::TypeBuilder<HitMarker>& t) {
  t.Field("showSeconds", &HitMarker::showSeconds)
      .Field("popScale", &HitMarker::popScale)
      .Method("Show", &HitMarker::Show);
}

namespace {

/// The camera whose picture the player sees: the last in drawing order that clears the screen
/// (a full-view camera drawn over the main one), else the main camera.
const eng::Camera* ViewCamera(eng::World& world) {
  // Starts from the main camera and lets later ones in the list replace it. Cameras listed before
  // the main one are passed over, as are those that clear only depth, since the picture beneath
  // them stays visible.
  const eng::Renderer* renderer = world.service<eng::Renderer>();
  if (!renderer) return nullptr;
  const eng::Camera* seen = renderer->mainCamera();
  bool afterMain = false;
  for (const eng::Camera* camera : renderer->cameras()) {
    if (camera == renderer->mainCamera())
      afterMain = true;
    else if (afterMain && camera->clearFlags != eng::CameraClearFlags::Depth)
      seen = camera;
  }
  return seen;
}

}  // namespace

bool HitMarker::ShowAll(eng::World& world) {
  const auto markers = world.FindObjectsOfType<HitMarker>();
  for (HitMarker* m : markers) m->Show();
  return !markers.empty();
}

bool HitMarker::ShowAll(eng::World& world, const eng::Vec3& at, eng::GameObject* struck) {
  const auto markers = world.FindObjectsOfType<HitMarker>();
  for (HitMarker* m : markers) m->ShowAt(at, struck);
  return !markers.empty();
}

void HitMarker::Awake() {
  laidOut_ = transform().localPosition();
  Pose();
}

void HitMarker::Show() {
  age_ = 0;
  fresh_ = true;
  placed_ = false;
  transform().SetLocalPosition(laidOut_);
  Pose();
}

void HitMarker::ShowAt(const eng::Vec3& at, eng::GameObject* struck) {
  // Show comes first because it clears `placed_`; called after the assignments it would drop the
  // point again.
  Show();
  placed_ = true;
  at_ = at;
  struck_ = struck;
  // Kept in the struck object's local frame, so Place can turn it back into a world point after
  // the object has moved or rotated.
  if (struck) atLocal_ = struck->transform().InverseTransformPoint(at);
  Place();
}

void HitMarker::Place() {
  if (!placed_) return;
  if (const eng::GameObject* struck = struck_.get())
    at_ = struck->transform().TransformPoint(atLocal_);
  const eng::Camera* camera = ViewCamera(world());
  if (!camera) return;
  const eng::Vec3 p = camera->WorldToScreenPoint(at_);
  // A point behind the camera would still project to screen coordinates, but mirrored ones, so the
  // mark keeps its last position.
  if (p.z <= 0) return;
  transform().SetPosition({p.x, p.y, 0.0f});
}

float HitMarker::alpha() const {
  if (age_ < 0 || !(showSeconds > 0)) return 0.0f;
  // Full for the first 40 %, then fading out.
  const double u = age_ / showSeconds;
  // With 0.45 s, an age of 0.315 s gives u = 0.7 and an alpha of 1 - 0.3 / 0.6 = 0.5.
  return static_cast<float>(std::clamp(u < 0.4 ? 1.0 : 1.0 - (u - 0.4) / 0.6, 0.0, 1.0));
}

void HitMarker::LateUpdate() {
  if (age_ < 0) return;
  Place();
  // The frame of the hit is drawn at full strength; the count starts with the next.
  if (fresh_)
    fresh_ = false;
  else
    age_ += world().time().unscaledDeltaTime();
  // Ending the clock before Pose hides the mark in this same frame, as a negative age gives alpha
  // 0.
  if (age_ >= showSeconds) age_ = -1;
  Pose();
}

void HitMarker::Pose() {
  if (auto* group = GetComponent<eng::ui::CanvasGroup>()) group->alpha = alpha();
  // The pop settles over the first quarter of the time. With 0.45 s and a scale of 1.35, half of
  // that quarter (about 0.056 s) gives u = 0.5 and a scale of 1.175.
  const double u =
      age_ < 0 || !(showSeconds > 0) ? 1.0 : std::min(1.0, age_ / (0.25 * showSeconds));
  const float s = popScale + (1.0f - popScale) * static_cast<float>(u);
  transform().SetLocalScale({s, s, 1.0f});
}

}  // namespace gameplay
