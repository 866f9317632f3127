#pragma once
/// What the interface draws: images (a sprite from a texture file or a plain colour) and text
/// (the renderer's CJK font). Both are Graphics: a colour, and whether the pointer stops at
/// them (`raycastTarget`). They draw over the object's RectTransform, inside a Canvas; without
/// a RectTransform or outside a canvas they draw nothing.

#include <string>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/render.h"
#include "engine/render/text.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

class Canvas;

/// A picture by resource path of a PNG file under the assets folder (without ".png").
/// File form: {"texture": "UI/Icons/coin"}.
struct Sprite {
  std::string texture;

  bool empty() const { return texture.empty(); }
  friend bool operator==(const Sprite&, const Sprite&) = default;
  static void Reflect(TypeBuilder<Sprite>& t);
};

/// How a graphic is drawn this frame (filled in by the UiSystem).
struct DrawContext {
  Renderer* renderer = nullptr;
  /// False in a frame nobody sees: make no quads, but do what later frames depend on (a text
  /// lays out a string or size it has not laid out yet, as the glyph atlas fills in the order
  /// texts are first laid out).
  bool queue = true;
  int order = 0;
  /// Fade-group alpha of the object.
  float alpha = 1.0f;
  /// Screen pixels per canvas unit.
  float scaleFactor = 1.0f;
};

class Graphic : public Component {
  ENGINE_COMPONENT(Graphic, Component)

 public:
  Color color{1.0f};
  /// False: the pointer passes through this graphic.
  bool raycastTarget = true;

  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  /// Whether the screen point hits this graphic (its rectangle, and for images the alpha
  /// hit-test threshold). Does not look at raycastTarget or fade groups.
  virtual bool HitTest(Vec2 screenPoint) const;

  /// Internal: queues the drawing of this graphic.
  virtual void Draw(const DrawContext& ctx) const = 0;
  /// Internal: set by a button or toggle for its pressed and disabled looks (colour multiplier).
  Color stateTint{1.0f};
  /// Internal: set by a toggle on its check mark (1 while on, 0 while off).
  float stateAlpha = 1.0f;
};

/// A sprite stretched over the rectangle (or a plain rectangle of `color`), tinted by `color`.
/// Its width and height are the RectTransform's: change them at run time with
/// RectTransform::SetSizeWithCurrentAnchors.
class Image : public Graphic {
  ENGINE_COMPONENT(Image, Graphic)

 public:
  /// Without a sprite the image is a plain rectangle of `color`.
  Sprite sprite;
  /// A point whose sprite alpha is below this lets the pointer through (0: the whole rectangle
  /// takes it). The sprite's own alpha, not `color`'s, is tested.
  float alphaHitTestMinimumThreshold = 0.0f;
  /// Keeps the sprite's aspect ratio inside the rectangle (centred).
  bool preserveAspect = false;

  /// The sprite's size in pixels ((0, 0) without a sprite or a renderer).
  glm::ivec2 spriteSize() const;
  /// Sets the rectangle's size to the sprite's pixel size.
  void SetNativeSize();

  bool HitTest(Vec2 screenPoint) const override;
  void Draw(const DrawContext& ctx) const override;

 private:
  TextureId Texture() const;
  /// The part of the rectangle the sprite covers (preserveAspect).
  Rect DrawRect() const;
  mutable std::string loadedPath_;
  mutable TextureId texture_ = 0;
};

/// A UTF-8 text laid out in the rectangle with the renderer's CJK font. Unlike images, labels
/// let the pointer through unless `raycastTarget` is set.
class Text : public Graphic {
  ENGINE_COMPONENT(Text, Graphic)

 public:
  Text();
  /// UTF-8; "\n" breaks lines.
  std::string text;
  /// Canvas units (drawn at fontSize × the canvas's scale factor in pixels).
  float fontSize = 32.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Break lines at the rectangle's width (between words, or between any two CJK characters).
  bool wrap = true;
  /// Multiple of the font's line height.
  float lineSpacing = 1.0f;

  void SetText(const std::string& t) { text = t; }
  /// Size of the laid-out text in canvas units (at the current rectangle's width when wrapping).
  Vec2 preferredSize() const;
  /// Characters of `text` the font has no glyph for (after the last layout).
  int missingGlyphs() const;

  void Draw(const DrawContext& ctx) const override;

 private:
  const TextLayout* Layout(float scaleFactor) const;
  struct Cache {
    bool valid = false;
    std::string text;
    float pixelSize = 0;
    Vec2 box{0.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;
    TextLayout layout;
  };
  mutable Cache cache_;
};

/// Registers the UI enumerations' names (also done at start-up).
bool RegisterUiEnums();

}  // namespace eng::ui
