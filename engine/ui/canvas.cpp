// Canvas, CanvasScaler and CanvasGroup.

#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/render/render.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace eng::ui {

namespace {
// A disabled or doomed canvas counts as absent, so a canvas below it can become a root.
Canvas* EnabledCanvasOn(const GameObject* o) {
  Canvas* c = o->GetComponent<Canvas>();
  return c && c->enabled() && !c->doomed() ? c : nullptr;
}
}  // namespace

// Canvas -----------------------------------------------------------------------------------------

ENGINE_REGISTER(Canvas)
void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Field("sortingOrder", &Canvas::sortingOrder).Field("overrideSorting", &Canvas::overrideSorting);
}

bool Canvas::isRootCanvas() const {
  for (const GameObject* p = gameObject()->parent(); p; p = p->parent())
    if (EnabledCanvasOn(p)) return false;
  return true;
}

// Walks all the way up instead of stopping at the first hit, so the outermost enabled canvas wins:
// for A above B above C, C gives A.
Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (const GameObject* p = gameObject()->parent(); p; p = p->parent())
    if (Canvas* c = EnabledCanvasOn(p)) root = c;
  return root;
}

// Only the root's scaler counts; one on a nested canvas has no effect. The cast is there because
// rootCanvas is not const.
float Canvas::scaleFactor() const {
  const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
  const CanvasScaler* scaler = root->GetComponent<CanvasScaler>();
  if (!scaler || !scaler->enabled()) return 1.0f;
  return scaler->ScaleFor(ScreenSize(world()));
}

// Climbs from canvas to canvas until one owns its layer. Under a root of order 5, a plain nested
// canvas gives 5, while one inside an overriding canvas of order 10 gives 10. The clamp keeps the
// result below kAboveInterfaceOrder.
int Canvas::renderOrder() const {
  const Canvas* c = this;
  while (!c->ownsLayer()) {
    const Canvas* up = nullptr;
    for (const GameObject* p = c->gameObject()->parent(); p && !up; p = p->parent())
      up = EnabledCanvasOn(p);
    if (!up) break;
    c = up;
  }
  return std::clamp(c->sortingOrder, -32768, 32767);
}

// On a 540 x 960 screen with scale factor 0.5 the size is 1080 x 1920 and the rectangle starts at
// (-540, -960).
Rect Canvas::ScreenRect() const {
  const Vec2 size = Vec2(ScreenSize(world())) / scaleFactor();
  return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

void Canvas::Drive() {
  if (!isRootCanvas()) return;
  DriveRoot();
}

// The caller must know this is a root, as it is not checked here. ScreenRect's formula is repeated
// at the end, so the two must be changed together.
Rect Canvas::DriveRoot() {
  const glm::ivec2 screen = ScreenSize(world());
  const float s = scaleFactor();
  if (RectTransform* rt = GetComponent<RectTransform>()) {
    // Anchors at 0 and a pivot in the middle make the anchored position the screen's centre in
    // pixels, while the size is in canvas units: 540 x 960 at scale 0.5 gives position (270, 480)
    // and size (1080, 1920).
    rt->anchorMin = rt->anchorMax = Vec2(0.0f);
    rt->pivot = Vec2(0.5f);
    rt->sizeDelta = Vec2(screen) / s;
    rt->anchoredPosition_ = Vec2(screen) * 0.5f;
  }
  Transform& t = transform();
  const Vec3 centre(static_cast<float>(screen.x) * 0.5f, static_cast<float>(screen.y) * 0.5f, 0.0f);
  // This runs every frame, so the pose is written only where it differs.
  if (t.position() != centre) t.SetPosition(centre);
  if (t.rotation() != Quat(1.0f, 0.0f, 0.0f, 0.0f)) t.SetRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
  Vec3 scale(s);
  // A parent's scale is divided out so that the canvas ends up with scale s in the world: s = 0.5
  // under a parent scaled by 2 gives 0.25. An axis the parent scales to 0 takes s itself, which
  // avoids dividing by zero.
  if (const GameObject* p = gameObject()->parent()) {
    const Vec3 ps = p->transform().lossyScale();
    for (int i = 0; i < 3; ++i) scale[i] = ps[i] != 0.0f ? s / ps[i] : s;
  }
  if (t.localScale() != scale) t.SetLocalScale(scale);
  // What ScreenRect gives: neither the screen nor the scale depends on the pose written above.
  const Vec2 size = Vec2(screen) / s;
  return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

// The UiSystem's size comes first, then the renderer's, then the default of UiOptions, so a World
// without either still gets a usable layout.
glm::ivec2 Canvas::ScreenSize(World& world) {
  if (const UiSystem* ui = world.service<UiSystem>()) return ui->screenSize();
  if (const Renderer* r = world.service<Renderer>()) return {r->screenWidth(), r->screenHeight()};
  return UiOptions{}.screenSize;
}

namespace {
void WarnNoUiSystem() {
  // Static, so the warning appears once per run and not once per World or canvas.
  static bool warned = false;
  if (warned) return;
  warned = true;
  log::Warning("UI: this World has no UiSystem; canvases are not drawn and animators do not run");
}
}  // namespace

void Canvas::OnEnable() {
  if (UiSystem* ui = world().service<UiSystem>())
    ui->Register(this);
  else
    WarnNoUiSystem();
  // Places a root at once, with or without a UiSystem, so that its pose is right before the first
  // layout.
  Drive();
}

void Canvas::OnDisable() {
  if (UiSystem* ui = world().service<UiSystem>()) ui->Unregister(this);
}

// CanvasScaler -----------------------------------------------------------------------------------

ENGINE_REGISTER(CanvasScaler)
void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
  t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("scaleFactor", &CanvasScaler::scaleFactor)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

// Blends the two ratios as logarithms, so doubling one and halving the other cancel out at match
// 0.5. For a 2160 x 1920 screen and a 1080 x 1920 reference, logW is 1 and logH is 0: match 0
// gives 2, match 1 gives 1 and 0.5 gives about 1.41. Sizes of zero or less give 1, as they have no
// logarithm.
float CanvasScaler::ScaleFor(glm::ivec2 screen) const {
  if (uiScaleMode == CanvasScaleMode::ConstantPixelSize)
    return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0 ||
      screen.y <= 0)
    return 1.0f;
  const float logW = std::log2(static_cast<float>(screen.x) / referenceResolution.x);
  const float logH = std::log2(static_cast<float>(screen.y) / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(logW + (logH - logW) * match);
}

// The canvas takes the new scale at once, not only at the next layout.
void CanvasScaler::OnEnable() {
  if (Canvas* c = GetComponent<Canvas>()) c->Drive();
}
void CanvasScaler::OnDisable() {
  if (Canvas* c = GetComponent<Canvas>()) c->Drive();
}

// CanvasGroup ------------------------------------------------------------------------------------

ENGINE_REGISTER(CanvasGroup)
void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
  t.Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
      .Method("SetAlpha", &CanvasGroup::SetAlpha);
}

// Starts at the object itself and goes up, so alphas of 0.5 and 0.8 give 0.4, and one group that
// switches a flag off is enough. A null object gives the defaults.
GroupState GroupStateOf(const GameObject* object) {
  GroupState s;
  for (const GameObject* o = object; o; o = o->parent()) {
    bool stop = false;
    for (const auto& c : o->components()) {
      const auto* g = Cast<const CanvasGroup>(c.get());
      if (!g || !g->enabled() || g->doomed()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      // Only noted here and acted on after the loop, so the group that sets it still applies, as
      // do others on the same object. Disabled groups are skipped above and cannot stop the walk.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return s;
}

}  // namespace eng::ui
