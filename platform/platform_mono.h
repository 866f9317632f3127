#pragma once
/// Switches the scene content that only one kind of build uses: the objects for a web build
/// (`WebGLGO`) are hidden and those for the Android build (`AndroidGO`) shown, when the
/// component is created (`PlatformSet`). Both references are set in the scene and optional.

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

class PlatformMono : public eng::Component {
  ENGINE_COMPONENT(PlatformMono, eng::Component)

 public:
  eng::Ref<eng::GameObject> WebGLGO;
  eng::Ref<eng::GameObject> AndroidGO;

  /// Deactivates `WebGLGO` and activates `AndroidGO`, each when set.
  void PlatformSet();

  void Awake() override { PlatformSet(); }
};
