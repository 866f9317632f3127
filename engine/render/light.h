#pragma once
/// Lights: one directional light (its direction is the object's forward axis, the direction
/// the light travels) and ambient light. The first enabled light of each type on an active
/// object counts; without an ambient light the renderer's default ambient colour is used.

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng {

enum class LightType { Directional, Ambient };

class Light : public Component {
  ENGINE_COMPONENT(Light, Component)

 public:
  LightType type = LightType::Directional;
  Color color{1.0f, 0.96f, 0.84f, 1.0f};
  float intensity = 1.0f;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnDoomed() override;

 private:
  friend class Renderer;
  bool registered_ = false;
};

}  // namespace eng
