#include "platform/desktop/stand_in_view.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/panels/panels.h"
#include "engine/render/render.h"
#include "engine/render/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace desktop {

namespace {
const eng::Color kVideoBack{0.04f, 0.04f, 0.07f, 0.97f};
const eng::Color kButton{0.35f, 0.35f, 0.38f, 0.95f};
const eng::Color kWhite{1, 1, 1, 1};
const eng::Color kBar{0.2f, 0.8f, 0.35f, 1};
}  // namespace

namespace order {
int NativeBanner() {
  // The gaps between these bases leave room for a view's own layers: the video view reaches its
  // base + 3, the label of its close button.
  return eng::ui::kAboveInterfaceOrder + 1000;
}
int AdBanner() {
  return eng::ui::kAboveInterfaceOrder + 1050;
}
int NativePanel() {
  return eng::ui::kAboveInterfaceOrder + 1100;
}
int Splash() {
  return eng::ui::kAboveInterfaceOrder + 1200;
}
int NativeVideo() {
  return eng::ui::kAboveInterfaceOrder + 1300;
}
int AdInterstitial() {
  return eng::ui::kAboveInterfaceOrder + 1400;
}
int AdVideo() {
  return eng::ui::kAboveInterfaceOrder + 1500;
}
}  // namespace order

eng::Vec2 ScreenSizeOf(const eng::World& world) {
  if (const eng::Renderer* r = world.service<eng::Renderer>())
    return {static_cast<float>(r->screenWidth()), static_cast<float>(r->screenHeight())};
  return {0.0f, 0.0f};
}

float PhoneScale(eng::Vec2 s) {
  // The tighter axis decides: 1280 x 720 gives min(3.56, 1.125) = 1.125.
  return std::min(s.x / kPhoneWidthUnits, s.y / kPhoneHeightUnits);
}

std::shared_ptr<BannerSlot> BannerSlot::Of(const eng::World& world) {
  // Worlds come and go (tests make many); a slot no stand-in keeps is made anew.
  static std::map<const eng::World*, std::weak_ptr<BannerSlot>> slots;
  std::erase_if(slots, [](const auto& entry) { return entry.second.expired(); });
  // For a new world the index puts in an empty weak pointer, whose lock is null, so a missing and
  // an expired slot take the same path.
  std::shared_ptr<BannerSlot> slot = slots[&world].lock();
  if (!slot) {
    slot = std::make_shared<BannerSlot>();
    // The map holds the slot weakly, so the caller must keep the returned pointer; if nobody does,
    // the next call starts a new slot with its tickets counted from 1 again.
    slots[&world] = slot;
  }
  return slot;
}

ScreenRect FullWindowCloseButton(eng::Vec2 s) {
  // At 1280 x 720 the side is 100.8 and the margin 30.24, which puts the lower left corner at
  // (1148.96, 588.96). The 48 pixel floor applies once the shorter side is below about 343.
  const float side = std::max(48.0f, std::min(s.x, s.y) * 0.14f);
  const float margin = side * 0.3f;
  return {{s.x - side - margin, s.y - side - margin}, {side, side}};
}

// Painter ----------------------------------------------------------------------------------------

StandInPainter::StandInPainter() = default;
StandInPainter::~StandInPainter() = default;

const eng::TextLayout& StandInPainter::Text(eng::Renderer& r, const std::string& text, float size) {
  // The key drops the fraction of the size: 50.4 and 50.9 share whichever layout was made first.
  // Entries stay as long as the painter, one for each countdown text too.
  auto key = std::make_pair(text, static_cast<int>(size));
  auto it = layouts_.find(key);
  if (it == layouts_.end()) {
    eng::TextSettings ts;
    ts.fontSize = size;
    ts.wrap = false;
    it = layouts_.emplace(key, std::make_unique<eng::TextLayout>(r.text().Layout(text, ts))).first;
  }
  return *it->second;
}

void StandInPainter::Centred(eng::Renderer& r, const std::string& text, float size, eng::Vec2 at,
                             eng::Color c, int order) {
  const eng::TextLayout& t = Text(r, text, size);
  if (t.glyphs.empty()) return;
  // Centre the glyphs' own bounds (the layout's origin is not their middle).
  eng::Vec2 lo = t.glyphs[0].min, hi = t.glyphs[0].max;
  for (const eng::PlacedGlyph& g : t.glyphs) {
    lo = glm::min(lo, g.min);
    hi = glm::max(hi, g.max);
  }
  // Bounds from (2, -4) to (42, 16) have their middle at (22, 6), so the origin goes to `at` minus
  // that.
  r.DrawText(t, at - (lo + hi) * 0.5f, c, order);
}

void StandInPainter::CloseButton(eng::Renderer& r, const ScreenRect& b, int order) {
  r.DrawRect(b.min, b.size, kButton, order);
  Centred(r, "关闭", b.size.y * 0.36f, b.center(), kWhite, order + 1);
}

void StandInPainter::Video(eng::Renderer& r, const std::string& title, int secondsLeft,
                           double played, int order) {
  const eng::Vec2 s{static_cast<float>(r.screenWidth()), static_cast<float>(r.screenHeight())};
  const float unit = std::min(s.x, s.y);
  r.DrawRect({0, 0}, s, kVideoBack, order);
  Centred(r, title, unit * 0.07f, {s.x * 0.5f, s.y * 0.58f}, kWhite, order + 1);
  Centred(r, "剩余 " + std::to_string(secondsLeft) + " 秒", unit * 0.06f, {s.x * 0.5f, s.y * 0.46f},
          kWhite, order + 1);
  const float barH = std::max(6.0f, s.y * 0.012f);
  // The clamp keeps the bar within the window when `played` runs past 1.
  r.DrawRect({0, 0}, {s.x * static_cast<float>(std::clamp(played, 0.0, 1.0)), barH}, kBar,
             order + 1);
  CloseButton(r, FullWindowCloseButton(s), order + 2);
}

// Hooks ------------------------------------------------------------------------------------------

void StandInHooks::Hook(eng::World& world, const std::function<bool(eng::Vec2)>& takesPointerAt,
                        const std::function<void(eng::Renderer&)>& draw) {
  // Each hook is tested by itself, because the interface and the renderer may appear at different
  // times; a live connection is never added twice.
  if (!blocker_.connected()) {
    if (eng::ui::UiSystem* ui = world.service<eng::ui::UiSystem>()) {
      eng::ui::PointerBlocker b;
      b.priority = kBlockerPriority;
      b.contains = takesPointerAt;
      blocker_ = ui->AddPointerBlocker(std::move(b));
    }
  }
  if (!overlay_.connected()) {
    if (eng::Renderer* r = world.service<eng::Renderer>())
      overlay_ = r->AddOverlaySource([draw, r] { draw(*r); });
  }
}

// Clicks -----------------------------------------------------------------------------------------

void ClickTracker::Track(const eng::World& world, const std::function<int(eng::Vec2)>& buttonAt,
                         const std::function<void(int)>& clicked) {
  const eng::Input* input = world.service<eng::Input>();
  if (!input) return;
  const eng::Panels* panels = world.service<eng::Panels>();
  for (const eng::PointerEvent& e : input->pointerEvents()) {
    auto mine = std::find_if(pressed_.begin(), pressed_.end(),
                             [&](const auto& p) { return p.first == e.pointer; });
    if (e.phase == eng::PointerPhase::Down) {
      // A press taken by a panel is stored as 0, so its release cannot click even over a button.
      const int b = panels && panels->WantsPointer() ? 0 : buttonAt(e.position);
      if (mine == pressed_.end())
        pressed_.push_back({e.pointer, b});
      else
        mine->second = b;
    } else if (e.phase == eng::PointerPhase::Up && mine != pressed_.end()) {
      const int was = mine->second;
      // Erased before the callback, which may call Reset and so invalidate the iterator.
      pressed_.erase(mine);
      // The button is looked up again at release: pressed on 1 and released on 3, or after the
      // view has gone, nothing is clicked.
      if (const int b = buttonAt(e.position); b != 0 && b == was) clicked(b);
    }
  }
}

}  // namespace desktop
