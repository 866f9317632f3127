// RectTransform: layout of a rectangle in its parent's, kept in step with the object's Transform.

#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/type_builder.h"
#include "engine/ui/canvas.h"

namespace eng::ui {

ENGINE_REGISTER(RectTransform)
void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
  // anchoredPosition is bound to the stored field, not to SetAnchoredPosition, so reading a file
  // doesn't move the Transform; the first Sync does.
  t.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("anchoredPosition", &RectTransform::anchoredPosition_);
  // Offsets are another way to write anchoredPosition and sizeDelta. A file's offsets are
  // applied once the whole file has been read, so that they hold whatever order the keys
  // come in and whatever pivot the file gives.
  auto offsetField = [](std::string name, bool isMin) {
    // Built by hand because no member holds an offset: reading and writing go through the fields
    // it is derived from.
    FieldInfo f;
    f.name = std::move(name);
    f.read = [isMin](void* self, const Json& j, LoadContext& ctx) {
      auto* r = static_cast<RectTransform*>(self);
      FieldCodec<Vec2>::Read(j, isMin ? r->fileMin_ : r->fileMax_, ctx);
      // Must be looked at before the flag is set. Only the first of the two offsets queues the
      // deferred call, which then resolves both together.
      const bool queued = r->fileOffsetMin_ || r->fileOffsetMax_;
      (isMin ? r->fileOffsetMin_ : r->fileOffsetMax_) = true;
      if (!queued) ctx.Defer([r] { r->ApplyFileOffsets(); });
    };
    // The offsets live in anchoredPosition and sizeDelta, which are copied themselves.
    f.copy = [](const void*, void*, CopyContext&) {};
    f.write = [isMin](const void* self) {
      const auto* r = static_cast<const RectTransform*>(self);
      const Vec2 v = isMin ? r->anchoredPosition_ - r->sizeDelta * r->pivot
                           : r->anchoredPosition_ + r->sizeDelta * (Vec2(1.0f) - r->pivot);
      return FieldCodec<Vec2>::Write(v);
    };
    return f;
  };
  t.info().fields.push_back(offsetField("offsetMin", true));
  t.info().fields.push_back(offsetField("offsetMax", false));
}

void RectTransform::ApplyFileOffsets() {
  // An offset the file leaves out is worked out from the current fields, so that edge stays put.
  // With pivot 0.5, offsets (10, 10) and (110, 60) give a sizeDelta of (100, 50) and an anchored
  // position of (60, 35).
  const Vec2 mn = fileOffsetMin_ ? fileMin_ : anchoredPosition_ - sizeDelta * pivot;
  const Vec2 mx = fileOffsetMax_ ? fileMax_ : anchoredPosition_ + sizeDelta * (Vec2(1.0f) - pivot);
  sizeDelta = mx - mn;
  anchoredPosition_ = mn + sizeDelta * pivot;
  // Cleared so that a later read queues the call again.
  fileOffsetMin_ = fileOffsetMax_ = false;
}

bool RectTransform::DrivenByCanvas() const {
  const Canvas* c = GetComponent<Canvas>();
  return c && c->enabled() && c->isRootCanvas();
}

RectTransform* RectTransform::parentRect() const {
  GameObject* p = gameObject()->parent();
  return p ? p->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::parentRectangle() const {
  GameObject* p = gameObject()->parent();
  if (!p) return {};
  // The parent's own rect() already covers a root canvas on the same object. The canvas test below
  // is for a root canvas without a RectTransform.
  if (const RectTransform* r = p->GetComponent<RectTransform>()) return r->rect();
  if (const Canvas* c = p->GetComponent<Canvas>(); c && c->enabled() && c->isRootCanvas())
    return c->ScreenRect();
  return {};
}

Rect RectTransform::RectIn(Vec2 parentSize) const {
  const Vec2 size = parentSize * (anchorMax - anchorMin) + sizeDelta;
  // The pivot is the local origin, so the corner lies at -pivot × size. In an 800×600 parent with
  // anchors (0, 0) and (1, 1), a sizeDelta of (-20, -20) and pivot 0.5, the size is 780×580 and
  // the corner (-390, -290).
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() const {
  if (DrivenByCanvas()) return GetComponent<Canvas>()->ScreenRect();
  // Goes up through the parents on each call, as their rect() asks for their own parent's. Nothing
  // is cached, so changed fields count at once.
  return RectIn(parentRectangle().size());
}

Vec2 RectTransform::AnchorPoint(const Rect& parent) const {
  const Vec2 lo = parent.min() + parent.size() * anchorMin;
  const Vec2 hi = parent.min() + parent.size() * anchorMax;
  // With separate anchors the pivot picks the point between them: anchors at x = -400 and 400 with
  // pivot 0.5 give 0. When both coincide, the pivot has no effect.
  return lo + (hi - lo) * pivot;
}

void RectTransform::Sync(const Rect& parent) {
  Sync(parent, GetComponent<Canvas>());
}

void RectTransform::Sync(const Rect& parent, const Canvas* canvasHere) {
  // A live root canvas decides the rectangle itself, so neither the Transform nor the stored
  // position is touched.
  if (canvasHere && canvasHere->enabled() && canvasHere->isRootCanvas()) return;
  const Vec2 ref = AnchorPoint(parent);
  const Vec3 lp = transform().localPosition();
  // A move made through the Transform since the last sync is the new anchored position.
  if (synced_ && Vec2(lp) != written_) anchoredPosition_ = Vec2(lp) - ref;
  const Vec2 want = ref + anchoredPosition_;
  // Only x and y belong to the layout; z is carried over.
  if (Vec2(lp) != want) transform().SetLocalPosition(Vec3(want, lp.z));
  written_ = want;
  synced_ = true;
}

void RectTransform::Awake() {
  Sync(parentRectangle());
}

Vec2 RectTransform::anchoredPosition() {
  // Takes in a pending Transform move before answering, which is why this getter isn't const.
  Sync(parentRectangle());
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  // Stored even while a canvas drives the rectangle, so the value is there once it no longer does.
  anchoredPosition_ = p;
  if (DrivenByCanvas()) return;
  const Vec2 want = AnchorPoint(parentRectangle()) + p;
  const Vec3 lp = transform().localPosition();
  if (Vec2(lp) != want) transform().SetLocalPosition(Vec3(want, lp.z));
  // Marks the move as this class's own. Otherwise the next Sync would read it as one made through
  // the Transform.
  written_ = want;
  synced_ = true;
}

Vec2 RectTransform::offsetMin() {
  return anchoredPosition() - sizeDelta * pivot;
}
Vec2 RectTransform::offsetMax() {
  return anchoredPosition() + sizeDelta * (Vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMin(Vec2 v) {
  // Read before sizeDelta changes, as the opposite corner is computed from it. With that corner at
  // (50, 50), pivot 0.5 and v = (-30, -50), sizeDelta becomes (80, 100) and the position (10, 0).
  const Vec2 mx = offsetMax();
  sizeDelta = mx - v;
  SetAnchoredPosition(v + sizeDelta * pivot);
}

void RectTransform::SetOffsetMax(Vec2 v) {
  const Vec2 mn = offsetMin();
  sizeDelta = v - mn;
  SetAnchoredPosition(mn + sizeDelta * pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  const int i = axis == RectAxis::Horizontal ? 0 : 1;
  const Vec2 parentSize = parentRectangle().size();
  // The inverse of RectIn: a size of 200 under an 800-wide parent with anchors 0 and 1 needs a
  // sizeDelta of -600. The anchored position stays, so the rectangle grows or shrinks around its
  // pivot.
  sizeDelta[i] = size - parentSize[i] * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  const Rect r = rect();
  // Uses the Transform as it stands, without a Sync; a change of anchors shows in the position
  // only after the next layout.
  const Mat4 m = transform().localToWorld();
  const Vec2 c[4] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  for (int i = 0; i < 4; ++i) out[i] = Vec3(m * glm::vec4(c[i], 0.0f, 1.0f));
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        Vec2& localPoint) {
  // The screen looks along +Z at the overlay: intersect that line with the rectangle's plane.
  const Mat4 m = rect.transform().localToWorld();
  const Vec3 origin(m[3]);
  const Vec3 normal = glm::cross(Vec3(m[0]), Vec3(m[1]));
  // Scaling the tolerance by the normal's length makes this a test of the angle for large
  // elements. The floor of 1 also rejects an element scaled to zero, whose normal vanishes, before
  // the division by normal.z.
  if (std::abs(normal.z) < 1e-6f * std::max(1.0f, glm::length(normal))) return false;
  // Solves normal · (p - origin) = 0 for z. For an element facing the screen normal.x and normal.y
  // are 0, leaving origin.z.
  const float z =
      origin.z -
      ((screenPoint.x - origin.x) * normal.x + (screenPoint.y - origin.y) * normal.y) / normal.z;
  const glm::vec4 local = glm::inverse(m) * glm::vec4(screenPoint, z, 1.0f);
  localPoint = Vec2(local);
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint) {
  Vec2 local;
  // Contains() includes the edges, so a point on the shared edge of two touching rectangles lies
  // in both.
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, local) &&
         rect.rect().Contains(local);
}

}  // namespace eng::ui
