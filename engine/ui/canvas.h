#pragma once
/// Canvases, canvas scaling and fade groups.
///
/// A Canvas is a screen-space overlay drawn over every camera. A root canvas (no enabled
/// Canvas above it) covers the screen: its object is placed at the screen's centre with a
/// scale equal to the canvas's scale factor, so that the world position of every element below
/// it is its screen position in pixels; its rectangle is the screen size divided by the scale
/// factor. A Canvas below another one draws as part of it, unless `overrideSorting` is on: it
/// then draws, and takes the pointer, at its own `sortingOrder`.
///
/// ORDER: canvases draw in ascending sorting order (equal orders: in the order they became
/// active); within a canvas, in hierarchy order, later siblings on top. The pointer is tested
/// in the reverse order. UI quads carry their canvas's sorting order as the renderer's overlay
/// order (clamped to [-32768, 32767]); `kAboveInterfaceOrder` draws above every canvas.
///
/// A CanvasScaler on the root canvas's object scales from a reference resolution (a phone
/// portrait screen) to the real screen. A CanvasGroup (fade group) multiplies the alpha of its
/// whole subtree and can make it let the pointer through or stop being interactable.

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

/// Overlay order at and above which screen-space drawing lies above every canvas.
constexpr int kAboveInterfaceOrder = 1 << 16;

class Canvas : public Component {
  ENGINE_COMPONENT(Canvas, Component)

 public:
  /// Drawing order among canvases (root canvases, and nested ones with overrideSorting).
  int sortingOrder = 0;
  /// For a canvas below another: draw at its own sortingOrder.
  bool overrideSorting = false;

  /// No enabled Canvas on any ancestor.
  bool isRootCanvas() const;
  /// The root canvas this canvas belongs to (itself for a root).
  Canvas* rootCanvas();
  /// Screen pixels per canvas unit: the root canvas's CanvasScaler, or 1 without one.
  float scaleFactor() const;
  /// The order this canvas's content draws at (its own for roots and overriding canvases,
  /// else its parent canvas's).
  int renderOrder() const;
  /// Whether this canvas draws at its own order (root, or overrideSorting).
  bool ownsLayer() const { return isRootCanvas() || overrideSorting; }
  /// Places a root canvas over the screen (position, scale, rectangle). The layout does this
  /// every frame; a canvas also does it when it becomes active.
  void Drive();
  /// Drive for a canvas known to be a root, returning its ScreenRect (the layout's one call
  /// for both: the screen size and the scale factor are worked out once).
  Rect DriveRoot();

  /// The rectangle of a root canvas in its own space (the screen divided by the scale
  /// factor, centred on the origin).
  Rect ScreenRect() const;

  /// Screen size in pixels of the World (the renderer's, or the UiSystem's setting).
  static glm::ivec2 ScreenSize(World& world);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Component {
  ENGINE_COMPONENT(CanvasScaler, Component)

 public:
  CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  /// ConstantPixelSize: screen pixels per canvas unit.
  float scaleFactor = 1.0f;
  /// ScaleWithScreenSize: the screen the layout was made for, pixels.
  Vec2 referenceResolution{1080.0f, 1920.0f};
  /// 0: scale by width, 1: by height, in between: a logarithmic blend.
  float matchWidthOrHeight = 0.0f;

  /// Screen pixels per canvas unit on a screen of `screen` pixels.
  float ScaleFor(glm::ivec2 screen) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class CanvasGroup : public Component {
  ENGINE_COMPONENT(CanvasGroup, Component)

 public:
  /// Multiplies the alpha of everything below (and on) this object.
  float alpha = 1.0f;
  /// False: buttons and toggles below do not react.
  bool interactable = true;
  /// False: everything below lets the pointer through.
  bool blocksRaycasts = true;
  /// True: fade groups above this one do not apply.
  bool ignoreParentGroups = false;

  void SetAlpha(float a) { alpha = a; }
};

/// The combined fade-group state of an object (its own group and those above it).
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject* object);

}  // namespace eng::ui
