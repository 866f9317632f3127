#pragma once
/// Rectangles of the user interface: anchors, pivot, anchored position, size and offsets.
///
/// Every object of a canvas that draws or takes the pointer carries a RectTransform. Its
/// rectangle is laid out in the parent's rectangle:
///   size            = parent size × (anchorMax − anchorMin) + sizeDelta
///   anchor point    = parent rect min + parent size × lerp(anchorMin, anchorMax, pivot)
///   local position  = anchor point + anchoredPosition   (the pivot's place in the parent)
/// Units are canvas units: screen pixels divided by the canvas's scale factor.
///
/// The object's Transform holds the result, so the world position of an element is its screen
/// position in pixels (origin at the bottom left) and rotation and scale of the Transform turn
/// and scale the drawing. Position and Transform stay in step both ways: writing the
/// anchored position moves the Transform at once, and code that moves the Transform (local or
/// world position, re-parenting) changes the anchored position the next time it is read or laid
/// out. Until the component's Awake the file's fields decide the position. When a parent's size
/// changes, the next layout (every frame, before pointer events and before drawing) moves the
/// children that are anchored to it.

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng::ui {

class Canvas;

/// An axis-aligned rectangle: (x, y) is the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
};

enum class RectAxis { Horizontal, Vertical };

class RectTransform : public Component {
  ENGINE_COMPONENT(RectTransform, Component)

 public:
  /// Anchors as fractions of the parent's rectangle ((0, 0) bottom left, (1, 1) top right).
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  /// The point of this rectangle that the anchored position places, as fractions of its size.
  Vec2 pivot{0.5f, 0.5f};
  /// Size beyond the anchors' span (the plain size when both anchors coincide), canvas units.
  Vec2 sizeDelta{100.0f, 100.0f};

  /// The pivot's position relative to the anchor point, canvas units.
  Vec2 anchoredPosition();
  void SetAnchoredPosition(Vec2 p);
  /// Lower-left and upper-right corners relative to the anchors (changing one keeps the other).
  Vec2 offsetMin();
  Vec2 offsetMax();
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  /// Sets the size along one axis, keeping the anchors (sizeDelta changes).
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);

  /// This rectangle in its own local space (the pivot at the origin), canvas units.
  Rect rect() const;
  /// Width and height of rect().
  float width() const { return rect().width; }
  float height() const { return rect().height; }
  /// Corners in screen pixels (z: the Transform's), in the order bottom-left, bottom-right,
  /// top-right, top-left.
  void GetWorldCorners(Vec3 out[4]) const;

  /// The parent object's RectTransform, or nullptr.
  RectTransform* parentRect() const;
  /// The parent's rectangle in the parent's space (a zero rectangle at the origin when the
  /// parent has none).
  Rect parentRectangle() const;
  /// Brings the Transform up to date with the fields (and takes in moves made through it),
  /// given the parent's rectangle. The layout pass calls it; code rarely needs to.
  void Sync(const Rect& parent);
  /// Sync for a caller that has already found the object's first live Canvas (`canvasHere`,
  /// nullptr when it has none): the same work without looking for it again.
  void Sync(const Rect& parent, const Canvas* canvasHere);
  /// This rectangle for a parent rectangle of `parentSize`.
  Rect RectIn(Vec2 parentSize) const;

 protected:
  void Awake() override;

 private:
  friend class Canvas;
  /// Anchor point in the parent's local space.
  Vec2 AnchorPoint(const Rect& parent) const;
  /// True when a root canvas on this object drives the rectangle.
  bool DrivenByCanvas() const;
  /// Offsets set by a file, resolved once the whole file is read.
  void ApplyFileOffsets();

  Vec2 anchoredPosition_{0.0f, 0.0f};
  Vec2 written_{0.0f};   // the local position last written to the Transform
  bool synced_ = false;  // written_ is meaningful
  bool fileOffsetMin_ = false, fileOffsetMax_ = false;
  Vec2 fileMin_{0.0f}, fileMax_{0.0f};
};

/// Converts a screen point to a point in the rectangle's local space (pivot at the origin,
/// canvas units). Returns false when the rectangle is turned edge-on to the screen.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        Vec2& localPoint);
/// Whether the screen point lies inside the rectangle.
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint);

}  // namespace eng::ui
