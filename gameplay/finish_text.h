#pragma once
/// A floating label that shows the distance from the player to the finish marker (this
/// component's object), kept inside the screen margins.

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"

namespace gameplay {

class FinishText : public eng::Component {
  ENGINE_COMPONENT(FinishText, eng::Component)

 public:
  /// The label moved and filled every frame.
  eng::Ref<eng::ui::Text> uiText;
  /// The player's position marker.
  eng::Ref<eng::GameObject> player;
  /// The camera the marker is projected with (the main camera, taken when created).
  eng::Ref<eng::Camera> mainCamera;
  /// Margin in screen pixels: a quarter of the label's width, computed when created.
  float edgeBuffer = 0.0f;

  /// "距离终点: " + metres with two decimals + "米".
  static std::string DistanceText(float metres);

  void Awake() override;
  void Update() override;
};

}  // namespace gameplay
