#include "gameplay/first_level_hint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "framework/event_mgr.h"
#include "gameplay/joystick_control.h"

namespace gameplay {

ENGINE_REGISTER(FirstLevelHint)

void FirstLevelHint::Reflect(eng::TypeBuilder<FirstLevelHint>& t) {
  t.Field("hand", &FirstLevelHint::hand)
      .Field("stick", &FirstLevelHint::stick)
      .Field("scopeButton", &FirstLevelHint::scopeButton)
      .Field("shootButton", &FirstLevelHint::shootButton)
      .Field("dragReach", &FirstLevelHint::dragReach)
      .Field("dragSeconds", &FirstLevelHint::dragSeconds)
      .Field("tapSeconds", &FirstLevelHint::tapSeconds);
}

namespace {

struct ScreenRect {
  eng::Vec2 centre{0.0f};
  eng::Vec2 size{0.0f};
};

ScreenRect OnScreen(const eng::ui::RectTransform& rect) {
  eng::Vec3 c[4];
  rect.GetWorldCorners(c);
  return {{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f}, {c[2].x - c[0].x, c[2].y - c[0].y}};
}

/// Stick units the hint takes for a drag the player meant, when the finger stays down.
constexpr float kLongDrag = 1.5f;

}  // namespace

void FirstLevelHint::Awake() {
  if (eng::ui::RectTransform* h = hand.get()) h->gameObject()->SetActive(false);
}

void FirstLevelHint::Start() {
  const eng::Prefs* prefs = world().service<eng::Prefs>();
  const bool seen = prefs && prefs->GetInt(kFirstLevelHintKey, 0) == 1;
  step_ = seen ? Step::Done : Step::Drag;
  started_ = true;
  clock_ = 0;
  if (eng::ui::RectTransform* h = hand.get()) h->gameObject()->SetActive(!seen);
}

void FirstLevelHint::OnEnable() {
  fw::EventMgr::AddHandler(fw::EventIDEnum::Scope, {this, &FirstLevelHint::OnScope});
  fw::EventMgr::AddHandler(fw::EventIDEnum::Shoot, {this, &FirstLevelHint::OnShoot});
}

void FirstLevelHint::OnDisable() {
  fw::EventMgr::RemoveHandler(fw::EventIDEnum::Scope, {this, &FirstLevelHint::OnScope});
  fw::EventMgr::RemoveHandler(fw::EventIDEnum::Shoot, {this, &FirstLevelHint::OnShoot});
}

void FirstLevelHint::OnScope() {
  Reach(Step::Shoot);
}
void FirstLevelHint::OnShoot() {
  Reach(Step::Done);
}

void FirstLevelHint::Reach(Step next) {
  // Events before Start (or after the hint was seen) change nothing.
  if (!started_ || static_cast<int>(next) <= static_cast<int>(step_)) return;
  step_ = next;
  clock_ = 0;
  if (step_ != Step::Done) return;
  if (eng::ui::RectTransform* h = hand.get()) h->gameObject()->SetActive(false);
  if (eng::Prefs* prefs = world().service<eng::Prefs>()) prefs->SetInt(kFirstLevelHintKey, 1);
}

void FirstLevelHint::PlaceHand(eng::Vec2 screenPoint, float scale) {
  eng::ui::RectTransform* h = hand.get();
  const eng::GameObject* parent = h ? h->gameObject()->parent() : nullptr;
  const auto* area = parent ? parent->GetComponent<eng::ui::RectTransform>() : nullptr;
  if (!area) return;
  eng::Vec3 c[4];
  area->GetWorldCorners(c);
  // Screen pixels per canvas unit; the hand is anchored at its parent's lower left corner.
  const float pixelsPerUnit = area->transform().lossyScale().x;
  if (!(pixelsPerUnit > 0.0f)) return;
  const eng::Vec2 at = (screenPoint - eng::Vec2(c[0].x, c[0].y)) / pixelsPerUnit;
  h->SetAnchoredPosition(at);
  h->transform().SetLocalScale({scale, scale, 1.0f});
  // A control near the edge of the view (the stick sits in its corner) would take part of the
  // hand off the screen: the hand is pushed back inside, the fingertip as near as it can be.
  eng::Vec3 hc[4];
  h->GetWorldCorners(hc);
  const eng::Vec2 push(std::max(0.0f, c[0].x - hc[0].x) - std::max(0.0f, hc[2].x - c[2].x),
                       std::max(0.0f, c[0].y - hc[0].y) - std::max(0.0f, hc[2].y - c[2].y));
  if (push.x != 0.0f || push.y != 0.0f) h->SetAnchoredPosition(at + push / pixelsPerUnit);
}

void FirstLevelHint::Update() {
  if (step_ == Step::Done) return;
  const JoyStickControl* s = stick.get();
  if (step_ == Step::Drag && s) {
    if (s->isDragging) {
      const float moved = std::sqrt(JoyStickControl::delta.x * JoyStickControl::delta.x +
                                    JoyStickControl::delta.y * JoyStickControl::delta.y);
      if (moved > 0.0f) dragged_ = true;
      dragTravel_ += moved;
      if (dragTravel_ >= kLongDrag) Reach(Step::Scope);
    } else if (dragged_) {
      Reach(Step::Scope);
    }
  }
  if (step_ == Step::Done) return;
  clock_ += world().time().deltaTime();
  constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
  if (step_ == Step::Drag) {
    if (!s || !s->background) return;
    const ScreenRect base = OnScreen(*s->background);
    const float phase = dragSeconds > 0.0f ? clock_ / dragSeconds : 0.0f;
    const float reach = dragReach * base.size.x * 0.5f;
    PlaceHand(base.centre + eng::Vec2(std::sin(phase * kTurn) * reach, 0.0f), 1.0f);
    return;
  }
  const eng::ui::RectTransform* button =
      step_ == Step::Scope ? scopeButton.get() : shootButton.get();
  if (!button) return;
  const ScreenRect b = OnScreen(*button);
  // A tap: the fingertip comes down on the lower part of the button and lifts again.
  const float phase = tapSeconds > 0.0f ? clock_ / tapSeconds : 0.0f;
  const float press = 0.5f - 0.5f * std::cos(phase * kTurn);  // 0 up, 1 down
  const eng::Vec2 tip = b.centre + eng::Vec2(0.0f, -b.size.y * (0.3f - 0.12f * press));
  PlaceHand(tip, 1.0f - 0.1f * press);
}

}  // namespace gameplay
