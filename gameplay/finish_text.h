#pragma once
/// A floating label that shows the distance from the player to the finish marker (this
/// component's object), kept inside the screen margins and clear of the controls: where its
/// letters would cover a button on screen or one of `keepClear`, it moves the least way that
/// clears them all (staying on the flag wherever nothing is in the way).

#include <string>
#include <vector>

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
  /// Interface elements the label keeps clear of besides the buttons (the joystick, the top
  /// band), while they are shown.
  std::vector<eng::Ref<eng::ui::RectTransform>> keepClear;

  /// "距离终点: " + metres with two decimals + "米".
  static std::string DistanceText(float metres);

  void Awake() override;
  void Update() override;

 private:
  /// Where the label's centre goes near `p` so that its letters cover none of the controls.
  eng::Vec2 ClearOfControls(eng::Vec2 p, glm::ivec2 screen);
};

}  // namespace gameplay
