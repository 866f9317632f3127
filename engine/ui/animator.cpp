// Animator: states, clips, state-enter behaviours; the file form of behaviour lists.

#include "engine/ui/animator.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace eng {

// Behaviour lists: [{"type": "OnUIOpen", ...fields}, ...] ------------------------------------------

template <>
struct FieldCodec<ui::StateBehaviourList, void> {
  // Each check relies on Fail not returning: the lines after it use the value it tested.
  static void Read(const Json& j, ui::StateBehaviourList& out, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list of behaviours, got " + DescribeJsonType(j));
    out.items.clear();
    // The list's own field name is kept so that each element can be named in errors, for example
    // "behaviours[2]" for the third one, and is put back after the loop.
    const std::string field = ctx.field;
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.field = field + "[" + std::to_string(i) + "]";
      const Json& e = j[i];
      if (!e.is_object() || !e.contains("type") || !e["type"].is_string())
        ctx.Fail("expected {\"type\": behaviour type, ...fields}");
      const std::string type = e["type"].get<std::string>();
      const TypeInfo* info = TypeRegistry::Get().Find(type);
      // A type that has no create function cannot be built from a file, so it is refused along
      // with unknown types and types that are not behaviours.
      if (!info || !info->create || !info->IsA(ui::StateBehaviour::StaticType()))
        ctx.Fail("\"" + type + "\" is not a state behaviour type");
      // `made` owns the new object while its fields are read, so an exception there frees it.
      // `behaviour` is the same object seen as its derived type; ownership passes to the list only
      // after the fields are in.
      std::unique_ptr<Tracked> made = info->create();
      auto* behaviour = dynamic_cast<ui::StateBehaviour*>(made.get());
      if (!behaviour) ctx.Fail("\"" + type + "\" is not a state behaviour type");
      detail::ReadFields(*info, info->self(made.get()), e, ctx, {"type"});
      made.release();
      out.items.emplace_back(behaviour);
    }
    ctx.field = field;
  }
  // A deep copy: each behaviour is created anew from its runtime type and only its reflected
  // fields are carried over, so other members start at their defaults. A behaviour whose type
  // cannot be created is left out, which makes the copy shorter. `d` is emptied first and must not
  // be the same list as `s`.
  static void Copy(const ui::StateBehaviourList& s, ui::StateBehaviourList& d, CopyContext& ctx) {
    d.items.clear();
    for (const auto& b : s.items) {
      const TypeInfo& info = b->typeInfo();
      if (!info.create) continue;
      std::unique_ptr<Tracked> made = info.create();
      auto* copy = dynamic_cast<ui::StateBehaviour*>(made.get());
      if (!copy) continue;
      for (const FieldInfo& f : info.fields)
        f.copy(info.self(const_cast<ui::StateBehaviour*>(b.get())), info.self(made.get()), ctx);
      made.release();
      d.items.emplace_back(copy);
    }
  }
  // Writes the form that Read takes. A behaviour must not reflect a field called "type", as it
  // would overwrite the type name stored here.
  static Json Write(const ui::StateBehaviourList& l) {
    Json a = Json::array();
    for (const auto& b : l.items) {
      const TypeInfo& info = b->typeInfo();
      Json o = Json::object();
      o["type"] = info.name;
      for (const FieldInfo& f : info.fields)
        o[f.name] = f.write(info.self(const_cast<ui::StateBehaviour*>(b.get())));
      a.push_back(std::move(o));
    }
    return a;
  }
};

}  // namespace eng

namespace eng::ui {

// StateBehaviour ---------------------------------------------------------------------------------

ENGINE_REGISTER(StateBehaviour)
void StateBehaviour::Reflect(TypeBuilder<StateBehaviour>&) {}
void StateBehaviour::OnStateEnter(Animator&, const AnimatorState&) {}
void StateBehaviour::OnStateExit(Animator&, const AnimatorState&) {}

// Curves and clips -------------------------------------------------------------------------------

void AnimationCurve::Reflect(TypeBuilder<AnimationCurve>& t) {
  // These strings are the keys used in files, so renaming one stops existing data from loading
  // into its field; the same goes for the other Reflect functions here.
  t.Field("path", &AnimationCurve::path)
      .Field("property", &AnimationCurve::property)
      .Field("keys", &AnimationCurve::keys)
      .Field("smooth", &AnimationCurve::smooth);
}

// Holds the first value before the first key and the last value after the last one; a curve
// without keys gives 0. With keys [0, -200] and [0.3, 0], time 0.075 gives f = 0.25, so -150 when
// linear; smoothing turns f into 0.15625 and the result into -168.75.
float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0.0f;
  if (time <= keys.front().x) return keys.front().y;
  if (time >= keys.back().x) return keys.back().y;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Vec2 a = keys[i - 1], b = keys[i];
    // The first key not earlier than `time` ends the segment, which relies on ascending keys. Two
    // inner keys at the same time make a jump: exactly at that time the first one's value holds,
    // and later times start from the second.
    if (time > b.x) continue;
    if (b.x <= a.x) return b.y;
    float f = (time - a.x) / (b.x - a.x);
    if (smooth) f = f * f * (3.0f - 2.0f * f);
    return a.y + (b.y - a.y) * f;
  }
  return keys.back().y;
}

void AnimationClip::Reflect(TypeBuilder<AnimationClip>& t) {
  t.Field("preset", &AnimationClip::preset)
      .Field("length", &AnimationClip::length)
      .Field("curves", &AnimationClip::curves);
}

namespace {
// The lengths 0.2 and 0.15 are repeated in AnimationClip::Length and must be changed together.
// Both curves have an empty path, so they act on the animator's own object.
std::vector<AnimationCurve> MakePreset(bool show) {
  const float len = show ? 0.2f : 0.15f;
  const float a0 = show ? 0.0f : 1.0f, a1 = 1.0f - a0;
  const float s0 = show ? 0.9f : 1.0f, s1 = show ? 1.0f : 0.9f;
  AnimationCurve alpha;
  alpha.property = AnimatedProperty::Alpha;
  alpha.keys = {{0.0f, a0}, {len, a1}};
  AnimationCurve scale;
  scale.property = AnimatedProperty::Scale;
  scale.keys = {{0.0f, s0}, {len, s1}};
  scale.smooth = true;
  return {alpha, scale};
}
}  // namespace

// The preset curves are built once and shared by all clips, so the returned reference stays good;
// for a clip without a preset it refers to the clip's own member and lives as long as that does.
const std::vector<AnimationCurve>& AnimationClip::Curves() const {
  static const std::vector<AnimationCurve> show = MakePreset(true);
  static const std::vector<AnimationCurve> hide = MakePreset(false);
  switch (preset) {
    case ClipPreset::OnShow:
      return show;
    case ClipPreset::OnHide:
      return hide;
    case ClipPreset::None:
      break;
  }
  return curves;
}

// A preset ignores `length`. An explicit length may be shorter than the keys, which cuts the clip
// off there. Otherwise the longest curve decides: curves ending at 0.2 and 0.35 give 0.35, and no
// keys give 0.
float AnimationClip::Length() const {
  if (preset == ClipPreset::OnShow) return 0.2f;
  if (preset == ClipPreset::OnHide) return 0.15f;
  if (length >= 0.0f) return length;
  float last = 0.0f;
  for (const AnimationCurve& c : curves)
    if (!c.keys.empty()) last = std::max(last, c.keys.back().x);
  return last;
}

void AnimatorState::Reflect(TypeBuilder<AnimatorState>& t) {
  t.Field("name", &AnimatorState::name)
      .Field("clip", &AnimatorState::clip)
      .Field("next", &AnimatorState::next)
      .Field("behaviours", &AnimatorState::behaviours);
}

// Animator ---------------------------------------------------------------------------------------

ENGINE_REGISTER(Animator)
void Animator::Reflect(TypeBuilder<Animator>& t) {
  t.Field("states", &Animator::states)
      .Field("defaultState", &Animator::defaultState)
      .Field("speed", &Animator::speed)
      .Field("unscaledTime", &Animator::unscaledTime)
      .Method("Play", &Animator::Play);
}

// With duplicate names the first state wins. The pointer goes into `states` and is invalid once
// that vector is changed.
AnimatorState* Animator::FindState(const std::string& name) {
  for (AnimatorState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

// Only records the request, so a behaviour may call it from inside Enter without starting a nested
// state change. Asking for the current state restarts it.
void Animator::Play(const std::string& state) {
  if (!FindState(state)) {
    log::Warning("Animator on \"" + gameObject()->Path() + "\": no state \"" + state + "\"");
    return;
  }
  pending_ = state;
}

// "Shown" and "Hidden" have no curves, so the object keeps what the clip before them ended on:
// after "OnHide" that is alpha 0 and scale 0.9. "Empty" has no `next` and waits for Play.
std::vector<AnimatorState> Animator::WindowStates() {
  std::vector<AnimatorState> out(5);
  out[0].name = "Empty";
  out[1].name = "OnShow";
  out[1].clip.preset = ClipPreset::OnShow;
  out[1].next = "Shown";
  out[2].name = "Shown";
  out[3].name = "OnHide";
  out[3].clip.preset = ClipPreset::OnHide;
  out[3].next = "Hidden";
  out[4].name = "Hidden";
  return out;
}

bool Animator::Usable() const {
  return IsAlive() && isActiveAndEnabled();
}

// Leaves the old state while current_ still names it, then switches, so that OnStateEnter sees the
// new name, time 0 and the clip's first values already applied. An unknown name also returns false
// and leaves current_ as it was.
bool Animator::Enter(const std::string& name) {
  // A behaviour may destroy or disable this animator. The handle is tested before any member is
  // touched after each call.
  Ref<Animator> self(this);
  if (everEntered_) {
    if (AnimatorState* old = FindState(current_)) {
      // Behaviours must not add or remove states during these calls, because `old` (and `s` below)
      // points into the vector.
      for (size_t i = 0; i < old->behaviours.items.size(); ++i) {
        old->behaviours.items[i]->OnStateExit(*this, *old);
        if (!self || !Usable()) return false;
      }
    }
  }
  AnimatorState* s = FindState(name);
  if (!s) return false;
  current_ = name;
  time_ = 0.0f;
  everEntered_ = true;
  Sample(*s, 0.0f);
  for (size_t i = 0; i < s->behaviours.items.size(); ++i) {
    s->behaviours.items[i]->OnStateEnter(*this, *s);
    if (!self || !Usable()) return false;
  }
  return true;
}

// Does one thing per phase: enters a requested state, enters the first state, or moves the current
// one on. The first two return without adding `seconds`, so a newly entered state is shown at time
// 0.
void Animator::Advance(float seconds) {
  if (!pending_.empty()) {
    // Copied and cleared before Enter, so a Play made by a behaviour inside it stays as a new
    // request for the next phase.
    const std::string name = pending_;
    pending_.clear();
    Enter(name);
    return;
  }
  if (!everEntered_) {
    const std::string name = !defaultState.empty() ? defaultState
                             : states.empty()      ? std::string()
                                                   : states.front().name;
    if (!name.empty()) Enter(name);
    return;
  }
  AnimatorState* s = FindState(current_);
  if (!s) return;
  time_ += seconds * speed;
  const float len = s->clip.Length();
  // Without a `next`, time_ keeps growing past the end while the sampled time stays at the clip's
  // length.
  if (s->next.empty() || time_ < len) {
    Sample(*s, std::min(time_, len));
    return;
  }
  // The end values are applied before leaving, since the frame time rarely lands on them. With
  // length 0.2 and time_ 0.25, the clip is sampled at 0.2 and the next state starts with 0.05 left
  // over.
  Sample(*s, len);
  const float left = time_ - len;
  const std::string next = s->next;
  if (!Enter(next)) return;
  // A Play from a behaviour takes precedence and the time left over is dropped. At most one `next`
  // is followed per phase, even if the remainder exceeds the new clip's length.
  if (!pending_.empty() || left <= 0.0f) return;
  if (AnimatorState* n = FindState(current_)) {
    time_ = left;
    Sample(*n, std::min(left, n->clip.Length()));
  }
}

void Animator::Sample(const AnimatorState& state, float time) {
  for (const AnimationCurve& c : state.clip.Curves()) {
    GameObject* target = c.path.empty() ? gameObject() : gameObject()->Find(c.path);
    if (!target) {
      const std::string key = state.name + "/" + c.path;
      // Missing targets are looked up again on each sample but reported once per state and path,
      // or the log would fill every frame. The other curves still play.
      if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
        warned_.push_back(key);
        log::Warning("Animator on \"" + gameObject()->Path() + "\": state \"" + state.name +
                     "\" animates \"" + c.path + "\", which is not below it");
      }
      continue;
    }
    const float v = c.Evaluate(time);
    Transform& t = target->transform();
    // Read afresh for each curve, so that separate curves for x, y and z add up instead of undoing
    // one another.
    Vec3 scale = t.localScale();
    switch (c.property) {
      case AnimatedProperty::Alpha: {
        CanvasGroup* g = target->GetComponent<CanvasGroup>();
        if (!g) g = target->AddComponent<CanvasGroup>();
        if (g) g->alpha = v;
        break;
      }
      case AnimatedProperty::Scale:
        t.SetLocalScale(Vec3(v));
        break;
      case AnimatedProperty::ScaleX:
        scale.x = v;
        t.SetLocalScale(scale);
        break;
      case AnimatedProperty::ScaleY:
        scale.y = v;
        t.SetLocalScale(scale);
        break;
      case AnimatedProperty::ScaleZ:
        scale.z = v;
        t.SetLocalScale(scale);
        break;
      case AnimatedProperty::PositionX:
      case AnimatedProperty::PositionY: {
        const int axis = c.property == AnimatedProperty::PositionX ? 0 : 1;
        if (RectTransform* rt = target->GetComponent<RectTransform>()) {
          Vec2 p = rt->anchoredPosition();
          p[axis] = v;
          rt->SetAnchoredPosition(p);
        } else {
          Vec3 p = t.localPosition();
          p[axis] = v;
          t.SetLocalPosition(p);
        }
        break;
      }
    }
  }
}

void Animator::OnEnable() {
  // Without a UiSystem the animator is not registered and nothing here advances it; Canvas logs
  // the warning for that case.
  if (UiSystem* ui = world().service<UiSystem>()) ui->Register(this);
}

void Animator::OnDisable() {
  if (UiSystem* ui = world().service<UiSystem>()) ui->Unregister(this);
}

}  // namespace eng::ui
