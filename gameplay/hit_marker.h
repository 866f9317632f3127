#pragma once
/// The head-shot marker: a brief mark on the HUD at the aim point (the centre of the view) when
/// a bullet hits a head. It pops in slightly larger, settles and fades out, on real time, so
/// it keeps its length in slow motion. Nothing else shows it: body hits, obstacles and chain
/// kills leave it hidden.
///
/// The object carries a CanvasGroup (its fade) and the marker's images as children. Hooks:
/// Awake hides it (alpha 0); Update runs the pop and the fade while it shows.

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

  /// Shows the mark from its start.
  void Show();
  /// Shows every active marker of the world (the HUD's); false when there is none.
  static bool ShowAll(eng::World& world);

  bool showing() const { return age_ >= 0; }
  /// The fade now, 0 (hidden) .. 1.
  float alpha() const;

  // Hooks (see the top of this file).
  void Awake() override;
  void Update() override;

 private:
  void Pose();
  double age_ = -1;  // seconds since Show; < 0: hidden
  bool fresh_ = false;
};

}  // namespace gameplay
