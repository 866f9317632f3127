#pragma once
/// The head-shot marker: a brief mark on the HUD where a bullet hit a head, with its call-out. It
/// pops in slightly larger, settles and fades out, on real time, so it keeps its length in slow
/// motion. Nothing else shows it: body hits, obstacles and chain kills leave it hidden.
///
/// Given a world point, the mark stays on that point as the player sees it: every frame it is
/// placed at the point's screen position through the camera whose picture covers the view (the
/// bullet camera of a head shot) or else the main camera. Given the object struck as well, the
/// point moves with that object (a falling head keeps its mark). Without a point, or while the
/// point lies behind that camera, it keeps its place (the centre of the view as laid out).
///
/// The object carries a CanvasGroup (its fade) and the marker's images and call-out as children.
/// Hooks: Awake hides it (alpha 0); LateUpdate (after the frame's camera moves) runs the pop, the
/// fade and the placing while it shows.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng {
class World;
namespace ui {
class CanvasGroup;
}
}  // namespace eng

namespace gameplay {

class HitMarker : public eng::Component {
  ENGINE_COMPONENT(HitMarker, eng::Component)

 public:
  /// How long the mark shows, seconds (real time), and the scale it pops in at.
  float showSeconds = 0.45f;
  float popScale = 1.35f;

  /// Shows the mark from its start, where it is laid out.
  void Show();
  /// Shows the mark from its start on the world point `at`, carried along by `struck` while it
  /// exists (null: the point stays where it is).
  void ShowAt(const eng::Vec3& at, eng::GameObject* struck = nullptr);
  /// Shows every active marker of the world (the HUD's), on `at` when given; false when there
  /// is none.
  static bool ShowAll(eng::World& world);
  static bool ShowAll(eng::World& world, const eng::Vec3& at, eng::GameObject* struck = nullptr);

  bool showing() const { return age_ >= 0; }
  /// The world point the mark is on, as of its last placing (meaningful after ShowAt).
  const eng::Vec3& markedPoint() const { return at_; }
  /// The fade now, 0 (hidden) .. 1.
  float alpha() const;

  // Hooks (see the top of this file).
  void Awake() override;
  void LateUpdate() override;

 private:
  void Pose();
  void Place();
  bool placed_ = false;  // follows `at_`
  eng::Vec3 at_{0.0f};
  eng::Ref<eng::GameObject> struck_;  // carries `at_`, kept in its local frame
  eng::Vec3 atLocal_{0.0f};
  eng::Vec3 laidOut_{0.0f};  // the local position it is laid out at
  double age_ = -1;          // seconds since Show; < 0: hidden
  bool fresh_ = false;
};

}  // namespace gameplay
