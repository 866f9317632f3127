// Graphic, Image and Text: drawing over a RectTransform and testing screen points against it.

#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_builder.h"
#include "engine/ui/animator.h"
#include "engine/ui/canvas.h"

namespace eng::ui {

// Enumerations -----------------------------------------------------------------------------------

bool RegisterUiEnums() {
  // The lambda runs once, on the first call, and later calls only return the stored result. Code
  // that needs the names during start-up can therefore call this itself, whatever order the static
  // objects are initialised in, without registering anything twice.
  static const bool done = [] {
    RegisterEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                            {"UpperCenter", TextAnchor::UpperCenter},
                                            {"UpperRight", TextAnchor::UpperRight},
                                            {"MiddleLeft", TextAnchor::MiddleLeft},
                                            {"MiddleCenter", TextAnchor::MiddleCenter},
                                            {"MiddleRight", TextAnchor::MiddleRight},
                                            {"LowerLeft", TextAnchor::LowerLeft},
                                            {"LowerCenter", TextAnchor::LowerCenter},
                                            {"LowerRight", TextAnchor::LowerRight}});
    RegisterEnum<CanvasScaleMode>("CanvasScaleMode",
                                  {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                                   {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
    RegisterEnum<AnimatedProperty>("AnimatedProperty",
                                   {{"alpha", AnimatedProperty::Alpha},
                                    {"scale", AnimatedProperty::Scale},
                                    {"scale.x", AnimatedProperty::ScaleX},
                                    {"scale.y", AnimatedProperty::ScaleY},
                                    {"scale.z", AnimatedProperty::ScaleZ},
                                    {"position.x", AnimatedProperty::PositionX},
                                    {"position.y", AnimatedProperty::PositionY}});
    RegisterEnum<ClipPreset>("ClipPreset", {{"None", ClipPreset::None},
                                            {"OnShow", ClipPreset::OnShow},
                                            {"OnHide", ClipPreset::OnHide}});
    return true;
  }();
  return done;
}
// Runs the registration at start-up. Nothing reads the constant, hence the attribute.
[[maybe_unused]] static const bool uiEnumsRegistered = RegisterUiEnums();

// Sprite -----------------------------------------------------------------------------------------

void Sprite::Reflect(TypeBuilder<Sprite>& t) {
  t.Field("texture", &Sprite::texture);
}

// Graphic ----------------------------------------------------------------------------------------

ENGINE_REGISTER(Graphic)
void Graphic::Reflect(TypeBuilder<Graphic>& t) {
  t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

// The plain rectangle test, for graphics that don't override it. A graphic without a RectTransform
// is never hit here.
bool Graphic::HitTest(Vec2 screenPoint) const {
  const RectTransform* rt = rectTransform();
  return rt && RectangleContainsScreenPoint(*rt, screenPoint);
}

namespace {
/// Screen position of a local point of the object.
Vec2 ToScreen(const Mat4& m, Vec2 local) {
  // The 1 in w applies the matrix's translation. Dropping z is enough to land on the screen, since
  // world x and y of an interface element are already screen pixels.
  return Vec2(m * glm::vec4(local, 0.0f, 1.0f));
}
}  // namespace

// Image ------------------------------------------------------------------------------------------

ENGINE_REGISTER(Image)
void Image::Reflect(TypeBuilder<Image>& t) {
  t.Field("sprite", &Image::sprite)
      .Field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold)
      .Field("preserveAspect", &Image::preserveAspect);
}

TextureId Image::Texture() const {
  // The path is the cache key. It starts out empty and so does a new image's sprite, so a
  // plain-colour image never enters the branch and keeps texture 0.
  if (sprite.texture != loadedPath_) {
    // Recorded before the load is tried, so that a result of 0 is kept too. Otherwise a missing
    // file would be loaded again at each draw and hit test. Only a different path leads to another
    // attempt.
    loadedPath_ = sprite.texture;
    texture_ = 0;
    Renderer* r = world().service<Renderer>();
    // A failed load is logged once by the renderer and remembered here as 0.
    if (r && !sprite.empty()) texture_ = r->LoadTexture(sprite.texture);
  }
  return texture_;
}

glm::ivec2 Image::spriteSize() const {
  // May load the texture, as this can be the first use of the sprite.
  const TextureId tex = Texture();
  const Renderer* r = world().service<Renderer>();
  return tex && r ? r->textureSize(tex) : glm::ivec2(0);
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  const glm::ivec2 size = spriteSize();
  // Without a loaded texture the size is (0, 0). Leaving here keeps the rectangle as it was
  // instead of collapsing it.
  if (!rt || size.x <= 0) return;
  rt->SetSizeWithCurrentAnchors(RectAxis::Horizontal, static_cast<float>(size.x));
  rt->SetSizeWithCurrentAnchors(RectAxis::Vertical, static_cast<float>(size.y));
}

Rect Image::DrawRect() const {
  const RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect{};
  // Without preserveAspect the sprite is stretched over the whole rectangle, and its size isn't
  // needed.
  if (!preserveAspect) return r;
  const glm::ivec2 size = spriteSize();
  // Keeps zero out of the divisions below. A plain colour has no sprite size, so it fills the
  // rectangle even with preserveAspect set.
  if (size.x <= 0 || size.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  if (r.width / r.height > aspect) {
    // The rectangle is wider than the sprite: keep the height and centre horizontally. A 64×64
    // sprite in a 200×100 rectangle has aspect 1 against 2, so w is 100 and x moves right by 50.
    const float w = r.height * aspect;
    r.x += (r.width - w) * 0.5f;
    r.width = w;
  } else {
    // The rectangle is taller than the sprite: keep the width and centre vertically. A 128×64
    // sprite in a 100×200 rectangle has aspect 2, so h is 50 and y moves up by 75.
    const float h = r.width / aspect;
    r.y += (r.height - h) * 0.5f;
    r.height = h;
  }
  return r;
}

bool Image::HitTest(Vec2 screenPoint) const {
  const RectTransform* rt = rectTransform();
  Vec2 local;
  // The order matters: `local` is only meaningful once the conversion has succeeded.
  if (!rt || !ScreenPointToLocalPointInRectangle(*rt, screenPoint, local) ||
      !rt->rect().Contains(local))
    return false;
  // With the default threshold the rectangle test decides alone, and the texture isn't looked up.
  if (alphaHitTestMinimumThreshold <= 0.0f) return true;
  const TextureId tex = Texture();
  const Renderer* r = world().service<Renderer>();
  // A plain colour is opaque everywhere.
  if (!tex || !r) return true;
  // Alpha is looked up relative to the part the sprite covers, as Draw does, so that the hit
  // matches the picture on screen.
  const Rect d = DrawRect();
  if (d.width <= 0 || d.height <= 0) return false;
  // Position as a fraction of the drawn part. With d.x = -50 and a width of 100, local.x = 25
  // gives u = 75 / 100 = 0.75.
  const float u = (local.x - d.x) / d.width;
  const float v = (local.y - d.y) / d.height;
  // Texture rows run downwards.
  return r->TextureAlphaAt(tex, {u, 1.0f - v}) >= alphaHitTestMinimumThreshold;
}

void Image::Draw(const DrawContext& ctx) const {
  // In an unseen frame this returns before Texture() is called, so such a frame loads no sprite
  // here.
  if (!ctx.queue || !ctx.renderer || !rectTransform()) return;
  Color c = color * stateTint;
  // The fade group, the toggle state and the colour's own alpha multiply, so any one of them at 0
  // hides the image and no quad is made.
  c.a *= ctx.alpha * stateAlpha;
  if (c.a <= 0.0f) return;
  const Rect r = DrawRect();
  if (r.width <= 0 || r.height <= 0) return;
  const Mat4 m = transform().localToWorld();
  OverlayQuad q;
  // Counter-clockwise from the bottom left in local space. Each corner goes through the matrix on
  // its own, so a turned or scaled object gives a turned or scaled quad.
  q.corners[0] = ToScreen(m, {r.x, r.y});
  q.corners[1] = ToScreen(m, {r.x + r.width, r.y});
  q.corners[2] = ToScreen(m, {r.x + r.width, r.y + r.height});
  q.corners[3] = ToScreen(m, {r.x, r.y + r.height});
  q.texture = Texture();
  // v is 1 at the bottom edge and 0 at the top because texture rows run downwards; HitTest flips v
  // for the same reason.
  q.uvMin = {0.0f, 1.0f};
  q.uvMax = {1.0f, 0.0f};
  q.color = c;
  q.order = ctx.order;
  ctx.renderer->DrawQuad(q);
}

// Text -------------------------------------------------------------------------------------------

ENGINE_REGISTER(Text)
void Text::Reflect(TypeBuilder<Text>& t) {
  t.Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("wrap", &Text::wrap)
      .Field("lineSpacing", &Text::lineSpacing)
      .Method("SetText", &Text::SetText);
}

Text::Text() {
  // Labels let the pointer through unless a file says otherwise.
  raycastTarget = false;
  color = Color(0.196f, 0.196f, 0.196f, 1.0f);
}

const TextLayout* Text::Layout(float scaleFactor) const {
  Renderer* r = world().service<Renderer>();
  const RectTransform* rt = rectTransform();
  if (!r || !rt) return nullptr;
  // Layout works in screen pixels, so glyphs are made at the size they are shown. At scale 1.5 a
  // font size of 32 becomes 48, and a 200×100 box becomes 300×150.
  const float pixelSize = fontSize * scaleFactor;
  const Vec2 box = rt->rect().size() * scaleFactor;
  Cache& c = cache_;
  // Every value given to the layout is compared here. A new setting has to be added to Cache, to
  // this test and to the copies below, or changing it would leave the old layout in use.
  if (!c.valid || c.text != text || c.pixelSize != pixelSize || c.box != box ||
      c.alignment != alignment || c.wrap != wrap || c.lineSpacing != lineSpacing) {
    TextSettings s;
    s.fontSize = pixelSize;
    s.alignment = alignment;
    s.boxSize = box;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    c.layout = r->text().Layout(text, s);
    c.valid = true;
    c.text = text;
    c.pixelSize = pixelSize;
    c.box = box;
    c.alignment = alignment;
    c.wrap = wrap;
    c.lineSpacing = lineSpacing;
  }
  // Points into the cache: the next call with changed inputs overwrites what it refers to.
  return &c.layout;
}

namespace {
float CanvasScaleOf(const Component& c) {
  const Canvas* canvas = c.gameObject()->GetComponentInParent<Canvas>();
  // Outside a canvas one unit counts as one pixel.
  return canvas ? canvas->scaleFactor() : 1.0f;
}
}  // namespace

Vec2 Text::preferredSize() const {
  const float s = CanvasScaleOf(*this);
  const TextLayout* l = Layout(s);
  // The extent is in pixels, so dividing by the scale gives canvas units: 300 pixels at scale 1.5
  // are 200 units.
  return l ? l->extent / s : Vec2(0.0f);
}

int Text::missingGlyphs() const {
  // Lays out only when no layout exists yet. After a change of text the count still belongs to the
  // previous layout until something lays the text out again.
  if (!cache_.valid) Layout(CanvasScaleOf(*this));
  return cache_.valid ? cache_.layout.missingGlyphs : 0;
}

void Text::Draw(const DrawContext& ctx) const {
  if (!ctx.renderer || text.empty()) return;
  Color c = color * stateTint;
  c.a *= ctx.alpha * stateAlpha;
  if (c.a <= 0.0f) return;
  // The axes below are divided by s, so a factor that isn't positive is replaced by 1.
  const float s = ctx.scaleFactor > 0.0f ? ctx.scaleFactor : 1.0f;
  // Unseen, only a text or size not laid out yet can bring new glyphs into the atlas; the box
  // (the costly part: the rectangles up to the canvas) only places them, and waits for a frame
  // that is drawn.
  if (!ctx.queue && cache_.valid && cache_.text == text && cache_.pixelSize == fontSize * s) return;
  const TextLayout* layout = Layout(s);
  // A layout also proves that the RectTransform exists, as Layout() returns nullptr without one;
  // the next line relies on this.
  if (!ctx.queue || !layout || layout->glyphs.empty()) return;
  const Rect r = rectTransform()->rect();
  const Mat4 m = transform().localToWorld();
  Vec2 origin = ToScreen(m, r.min());
  // The matrix turns canvas units into pixels, but the glyphs are already laid out in pixels.
  // Dividing by s avoids applying the canvas scale twice: at scale 2 an unturned object has the
  // column (2, 0), which becomes (1, 0).
  const Vec2 xAxis = Vec2(m[0]) / s;
  const Vec2 yAxis = Vec2(m[1]) / s;
  // Unturned, unscaled text sits on whole pixels, as the glyphs were rasterised.
  auto near = [](float a, float b) { return std::abs(a - b) < 1e-4f; };
  // An origin of (10.4, 20.6) becomes (10, 21). Turned or scaled text keeps its exact origin,
  // since its glyphs are resampled anyway.
  if (near(xAxis.x, 1) && near(xAxis.y, 0) && near(yAxis.x, 0) && near(yAxis.y, 1))
    origin = {std::round(origin.x), std::round(origin.y)};
  ctx.renderer->DrawText(*layout, origin, c, ctx.order, xAxis, yAxis);
}

}  // namespace eng::ui
