/*
 * Writes the distance to the finish into a label and places that label near the marker's point on
 * the screen. Each frame Update sets the text, projects the marker, clamps the point to the
 * margins and passes it to ClearOfControls, which measures the new text and, if it would cover a
 * control, searches for a free place nearby. The text must therefore be set before the search.
 */
#include "gameplay/finish_text.h"

#include <cstdio>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"

namespace gameplay {

ENGINE_REGISTER(FinishText)

void FinishText::Reflect(eng::TypeBuilder<FinishText>& t) {
  t.Field("uiText", &FinishText::uiText)
      .Field("player", &FinishText::player)
      .Field("mainCamera", &FinishText::mainCamera)
      .Field("edgeBuffer", &FinishText::edgeBuffer)
      .Field("keepClear", &FinishText::keepClear);
}

namespace {

/// A screen rectangle in pixels: lower and upper corners.
struct Box {
  eng::Vec2 lo, hi;
  bool Overlaps(const Box& o) const {
    // The comparisons are strict, so boxes that merely share an edge do not overlap; the search
    // relies on this when it sets the label flush against a control.
    return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
  }
};

Box ScreenBoxOf(const eng::ui::RectTransform& rect) {
  eng::Vec3 c[4];
  // Corners 0 and 2 are taken as lower left and upper right, which holds for elements that are not
  // rotated.
  rect.GetWorldCorners(c);
  return {{c[0].x, c[0].y}, {c[2].x, c[2].y}};
}

/// Pixels left between the label's letters and a control.
constexpr float kGap = 4.0f;

}  // namespace

std::string FinishText::DistanceText(float metres) {
  // Room for any float: the largest has 39 digits before the point. A distance of 12.5 is written
  // as 12.50.
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.2f", static_cast<double>(metres));
  return std::string("距离终点: ") + digits + "米";
}

void FinishText::Awake() {
  mainCamera = eng::Camera::main(world());
  eng::ui::RectTransform* rect = uiText ? uiText->rectTransform() : nullptr;
  // Replaces whatever value the field held before: a label 200 wide gives a margin of 50.
  edgeBuffer = rect ? 0.25f * rect->width() : 0.0f;
}

void FinishText::Update() {
  eng::ui::Text* label = uiText.get();
  eng::GameObject* target = player.get();
  if (!label || !target) return;
  const eng::Vec3 own = transform().position();
  // Without a camera the point is (0, 0), which the clamp below moves to the lower left corner of
  // the margins.
  eng::Vec3 p = mainCamera ? mainCamera->WorldToScreenPoint(own) : eng::Vec3(0.0f);
  const float d = glm::distance(own, target->transform().position());
  label->SetText(DistanceText(d));
  const glm::ivec2 screen = eng::ui::Canvas::ScreenSize(world());
  auto clamp = [this](float v, float size) {
    // With a margin of 50 on a screen 1080 wide, 10 becomes 50 and 1200 becomes 1030. The lower
    // limit is tested first.
    if (v < edgeBuffer) return edgeBuffer;
    if (v > size - edgeBuffer) return size - edgeBuffer;
    return v;
  };
  p.x = clamp(p.x, static_cast<float>(screen.x));
  p.y = clamp(p.y, static_cast<float>(screen.y));
  const eng::Vec2 clear = ClearOfControls({p.x, p.y}, screen);
  label->transform().SetPosition({clear.x, clear.y, p.z});
}

eng::Vec2 FinishText::ClearOfControls(eng::Vec2 p, glm::ivec2 screen) {
  // The caller must have checked uiText; Update does so before it gets here.
  eng::ui::Text& label = *uiText;
  // Half the letters' extent in pixels (the label's rectangle is much wider than its text).
  const Box rect = ScreenBoxOf(*label.rectTransform());
  const float width = label.rectTransform()->rect().width;
  // Pixels per label unit: a rectangle 300 pixels across with a width of 200 gives 1.5. A
  // preferred size of (120, 24) then makes `half` (94, 22), the gap included.
  const float scale = width > 0 ? (rect.hi.x - rect.lo.x) / width : 1.0f;
  const eng::Vec2 half = label.preferredSize() * scale * 0.5f + kGap;

  std::vector<Box> controls;
  for (const eng::ui::Button* b : world().FindObjectsOfType<eng::ui::Button>())
    if (auto* r = b->GetComponent<eng::ui::RectTransform>()) controls.push_back(ScreenBoxOf(*r));
  for (const eng::Ref<eng::ui::RectTransform>& r : keepClear)
    if (r && r->gameObject()->activeInHierarchy()) controls.push_back(ScreenBoxOf(*r));
  const auto at = [&](eng::Vec2 c) { return Box{c - half, c + half}; };
  const auto clearAt = [&](eng::Vec2 c) {
    for (const Box& b : controls)
      if (at(c).Overlaps(b)) return false;
    return true;
  };
  if (clearAt(p)) return p;

  // Step off each control in the way, to each of its four sides, twice over (two controls side
  // by side); the clear place nearest to `p` inside the margins wins.
  const eng::Vec2 lo(edgeBuffer),
      hi(static_cast<float>(screen.x) - edgeBuffer, static_cast<float>(screen.y) - edgeBuffer);
  std::vector<eng::Vec2> frontier{p};
  bool found = false;
  eng::Vec2 best = p;
  float bestDistance = 0.0f;
  for (int round = 0; round < 2 && !found; ++round) {
    std::vector<eng::Vec2> next;
    for (const eng::Vec2 q : frontier)
      for (const Box& b : controls) {
        if (!at(q).Overlaps(b)) continue;
        // Each candidate puts the label flush against one side of the control and leaves the other
        // coordinate alone. For a control from x = 100 to 200 and a half width of 94, the x values
        // are 6 and 294; with a margin of 50 the first is dropped.
        for (eng::Vec2 c : {eng::Vec2(b.lo.x - half.x, q.y), eng::Vec2(b.hi.x + half.x, q.y),
                            eng::Vec2(q.x, b.lo.y - half.y), eng::Vec2(q.x, b.hi.y + half.y)}) {
          if (c.x < lo.x || c.x > hi.x || c.y < lo.y || c.y > hi.y) continue;
          if (!clearAt(c)) {
            // Inside the margins but still covering some control: the second round starts from
            // here, though only if the first found no clear place at all.
            next.push_back(c);
            continue;
          }
          // Measured from the original point, not from `q`, so a second-round place is judged by
          // its whole shift.
          const float d = glm::distance(c, p);
          if (!found || d < bestDistance) {
            found = true;
            best = c;
            bestDistance = d;
          }
        }
      }
    frontier = std::move(next);
  }
  // Still `p` when both rounds fail, so the label then stays at the marker and overlaps a control.
  return best;
}

}  // namespace gameplay
