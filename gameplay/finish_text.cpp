/*
 * Projects the finish marker onto the screen each frame, writes the player's distance into a label
 * and places the label there, held inside a margin. Awake must run first, because it sets the
 * camera and the margin that Update uses.
 */
#include "gameplay/finish_text.h"

#include <cstdio>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace gameplay {

ENGINE_REGISTER(FinishText)

void FinishText::Reflect(eng::TypeBuilder<FinishText>& t) {
  t.Field("uiText", &FinishText::uiText)
      .Field("player", &FinishText::player)
      .Field("mainCamera", &FinishText::mainCamera)
      .Field("edgeBuffer", &FinishText::edgeBuffer);
}

std::string FinishText::DistanceText(float metres) {
  // 64 bytes are enough for any float: the largest has 39 digits before the point.
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.2f", static_cast<double>(metres));
  return std::string("距离终点: ") + digits + "米";
}

void FinishText::Awake() {
  mainCamera = eng::Camera::main(world());
  eng::ui::RectTransform* rect = uiText ? uiText->rectTransform() : nullptr;
  edgeBuffer = rect ? 0.25f * rect->width() : 0.0f;
}

void FinishText::Update() {
  eng::ui::Text* label = uiText.get();
  eng::GameObject* target = player.get();
  if (!label || !target) return;
  const eng::Vec3 own = transform().position();
  // Without a camera the point is (0, 0), which the clamp below moves to the margin corner.
  eng::Vec3 p = mainCamera ? mainCamera->WorldToScreenPoint(own) : eng::Vec3(0.0f);
  const float d = glm::distance(own, target->transform().position());
  label->SetText(DistanceText(d));
  const glm::ivec2 screen = eng::ui::Canvas::ScreenSize(world());
  // On a 1080 pixel wide screen with a margin of 40, x = 1200 becomes 1040 and x = 10 becomes 40.
  auto clamp = [this](float v, float size) {
    if (v < edgeBuffer) return edgeBuffer;
    if (v > size - edgeBuffer) return size - edgeBuffer;
    return v;
  };
  p.x = clamp(p.x, static_cast<float>(screen.x));
  p.y = clamp(p.y, static_cast<float>(screen.y));
  label->transform().SetPosition(p);
}

}  // namespace gameplay
