/*
 * Each frame LateUpdate picks a target opacity from two conditions, the `hideUnder` object being
 * active and another camera covering the main view, and moves the fade group's alpha one step
 * towards it. The camera test is a free function that walks the renderer's cameras in drawing
 * order.
 */
#include "gameplay/control_fade.h"

#include <algorithm>
#include <vector>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render.h"

namespace gameplay {

ENGINE_REGISTER(ControlFade)

void ControlFade::Reflect(eng::TypeBuilder<ControlFade>& t) {
  t.Field("coveredAlpha", &ControlFade::coveredAlpha, {.min = 0, .max = 1})
      .Field("fadeSeconds", &ControlFade::fadeSeconds, {.min = 0, .max = 10})
      .Field("hideUnder", &ControlFade::hideUnder)
      .Field("group", &ControlFade::group);
}

bool MainViewCovered(eng::World& world) {
  std::vector<const eng::Camera*> scratch;
  return MainViewCovered(world, scratch);
}

bool MainViewCovered(eng::World& world, std::vector<const eng::Camera*>& scratch) {
  const eng::Renderer* renderer = world.service<eng::Renderer>();
  if (!renderer) return false;
  const eng::Camera* main = renderer->mainCamera();
  if (!main) return false;
  // Cameras come in drawing order: whatever clears after the main camera hides its picture.
  renderer->CamerasInto(scratch);
  bool afterMain = false;
  for (const eng::Camera* camera : scratch) {
    if (camera == main) {
      afterMain = true;
      continue;
    }
    // A camera that clears depth only draws on top and leaves the main picture visible, so it does
    // not count.
    if (afterMain && camera->clearFlags != eng::CameraClearFlags::Depth) return true;
  }
  return false;
}

void ControlFade::Awake() {
  if (!group) group = GetComponent<eng::ui::CanvasGroup>();
  if (!group) group = gameObject()->AddComponent<eng::ui::CanvasGroup>();
}

float ControlFade::TargetAlpha() const {
  // Tested first, so the panel wins over `coveredAlpha` when both apply.
  if (hideUnder && hideUnder->activeInHierarchy()) return 0.0f;
  return MainViewCovered(world(), cameras_) ? coveredAlpha : 1.0f;
}

void ControlFade::LateUpdate() {
  eng::ui::CanvasGroup* g = group.get();
  if (!g) return;
  const bool hidden = hideUnder && hideUnder->activeInHierarchy();
  const float target = TargetAlpha();
  // With 0.2 s and a 0.05 s frame the step is 0.25, four frames for a whole fade; zero seconds
  // gives a step of 1, done at once.
  const float step = fadeSeconds > 0 ? world().time().unscaledDeltaTime() / fadeSeconds : 1.0f;
  g->alpha =
      g->alpha < target ? std::min(target, g->alpha + step) : std::max(target, g->alpha - step);
  // Input switches at once, without waiting for the fade.
  g->interactable = !hidden;
  g->blocksRaycasts = !hidden;
}

}  // namespace gameplay
