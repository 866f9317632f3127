#pragma once
/// Lights: one directional light (its direction is the object's forward axis, the direction
/// the light travels) and ambient light. The first enabled light of each type on an active
/// object counts; without an ambient light the renderer's default ambient colour is used.
///
/// Shadows: a directional light with `shadows` on makes every caster (MeshRenderer::castShadows)
/// throw a shadow along the light onto the horizontal plane at `shadowPlaneHeight`, the ground
/// of the level. The shadow is drawn only where that plane is seen, and never twice over.
///
/// Sky: the first enabled Sky on an active object fills the background of every world camera
/// (perspective, solid-colour clear) with a vertical gradient, and its fog fades distant
/// surfaces into the horizon colour; its ambient colour lights the scene where no Ambient light
/// does. Without a Sky those cameras clear to their background.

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
  /// Directional lights only: planar shadows on the ground (see above).
  bool shadows = false;
  /// 0 .. 1: the share of the light a shadow takes away.
  float shadowStrength = 0.45f;
  /// Height of the ground plane the shadows fall on, metres.
  float shadowPlaneHeight = 0.0f;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnDoomed() override;

 private:
  friend class Renderer;
  bool registered_ = false;
};

class Sky : public Component {
  ENGINE_COMPONENT(Sky, Component)

 public:
  /// Straight up.
  Color zenithColor{0.30f, 0.50f, 0.85f, 1.0f};
  /// At the horizon; also the colour of the fog.
  Color horizonColor{0.78f, 0.86f, 0.94f, 1.0f};
  /// Below the horizon (seen past the edge of the ground).
  Color groundColor{0.42f, 0.42f, 0.40f, 1.0f};
  /// Fog density per metre: a surface d metres away keeps exp(-density * d) of its colour.
  float fogDensity = 0.0f;
  /// Ambient light of the scene, unless an enabled Ambient light is there.
  Color ambientColor{0.4f, 0.4f, 0.45f, 1.0f};

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnDoomed() override;

 private:
  friend class Renderer;
  bool registered_ = false;
};

}  // namespace eng
