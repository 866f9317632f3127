/*
 * Moves objects to a target position over a span of world time, along an easing curve. MoveTo and
 * MoveLocalTo find the World's Tweens service, whose Move records a tween and returns a handle
 * holding the service and the tween's id. In each Tweens phase OnPhase sets the positions,
 * completes the tweens whose time is up and then removes the finished ones. Ending a tween
 * elsewhere marks it done and leaves removal to that phase. Callbacks may create or end tweens, so
 * code that runs one must not hold on to a pointer into the list across the call.
 */
#include "engine/tween/tween.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <cstdint>  // tweeny needs it and does not include it

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng {

namespace {
constexpr double kTimeSlack = 1e-6;  // a duration of exactly k frames ends in frame k

// The constant exists for its initialiser, which registers the names during static initialisation.
// A new Ease value needs an entry here and a case in Evaluate.
[[maybe_unused]] const bool kEaseNames = RegisterEnum<Ease>(
    "Ease", {{"Linear", Ease::Linear},          {"InQuad", Ease::InQuad},
             {"OutQuad", Ease::OutQuad},        {"InOutQuad", Ease::InOutQuad},
             {"InCubic", Ease::InCubic},        {"OutCubic", Ease::OutCubic},
             {"InOutCubic", Ease::InOutCubic},  {"InQuart", Ease::InQuart},
             {"OutQuart", Ease::OutQuart},      {"InOutQuart", Ease::InOutQuart},
             {"InQuint", Ease::InQuint},        {"OutQuint", Ease::OutQuint},
             {"InOutQuint", Ease::InOutQuint},  {"InSine", Ease::InSine},
             {"OutSine", Ease::OutSine},        {"InOutSine", Ease::InOutSine},
             {"InExpo", Ease::InExpo},          {"OutExpo", Ease::OutExpo},
             {"InOutExpo", Ease::InOutExpo},    {"InCirc", Ease::InCirc},
             {"OutCirc", Ease::OutCirc},        {"InOutCirc", Ease::InOutCirc},
             {"InBack", Ease::InBack},          {"OutBack", Ease::OutBack},
             {"InOutBack", Ease::InOutBack},    {"InElastic", Ease::InElastic},
             {"OutElastic", Ease::OutElastic},  {"InOutElastic", Ease::InOutElastic},
             {"InBounce", Ease::InBounce},      {"OutBounce", Ease::OutBounce},
             {"InOutBounce", Ease::InOutBounce}});

template <class Curve>
float Run(float t) {
  // Run from 0 to 1, so the result is the fraction of the way covered.
  return Curve::run(t, 0.0f, 1.0f);
}
}  // namespace

// Maps the elapsed share of the time to the share of the way. The ends return exactly 0 and 1,
// whatever rounding a curve's formula has. In between, the Back and Elastic curves leave the range
// 0 to 1, so an object can overshoot its target for a while.
float Evaluate(Ease ease, float t) {
  using E = tweeny::easing;
  t = std::clamp(t, 0.0f, 1.0f);
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return Run<E::linearEasing>(t);
    case Ease::InQuad:
      return Run<E::quadraticInEasing>(t);
    case Ease::OutQuad:
      return Run<E::quadraticOutEasing>(t);
    case Ease::InOutQuad:
      return Run<E::quadraticInOutEasing>(t);
    case Ease::InCubic:
      return Run<E::cubicInEasing>(t);
    case Ease::OutCubic:
      return Run<E::cubicOutEasing>(t);
    case Ease::InOutCubic:
      return Run<E::cubicInOutEasing>(t);
    case Ease::InQuart:
      return Run<E::quarticInEasing>(t);
    case Ease::OutQuart:
      return Run<E::quarticOutEasing>(t);
    case Ease::InOutQuart:
      return Run<E::quarticInOutEasing>(t);
    case Ease::InQuint:
      return Run<E::quinticInEasing>(t);
    case Ease::OutQuint:
      return Run<E::quinticOutEasing>(t);
    case Ease::InOutQuint:
      return Run<E::quinticInOutEasing>(t);
    case Ease::InSine:
      return Run<E::sinusoidalInEasing>(t);
    case Ease::OutSine:
      return Run<E::sinusoidalOutEasing>(t);
    case Ease::InOutSine:
      return Run<E::sinusoidalInOutEasing>(t);
    case Ease::InExpo:
      return Run<E::exponentialInEasing>(t);
    case Ease::OutExpo:
      return Run<E::exponentialOutEasing>(t);
    case Ease::InOutExpo:
      return Run<E::exponentialInOutEasing>(t);
    case Ease::InCirc:
      return Run<E::circularInEasing>(t);
    case Ease::OutCirc:
      return Run<E::circularOutEasing>(t);
    case Ease::InOutCirc:
      return Run<E::circularInOutEasing>(t);
    case Ease::InBack:
      return Run<E::backInEasing>(t);
    case Ease::OutBack:
      return Run<E::backOutEasing>(t);
    case Ease::InOutBack:
      return Run<E::backInOutEasing>(t);
    case Ease::InElastic:
      return Run<E::elasticInEasing>(t);
    case Ease::OutElastic:
      return Run<E::elasticOutEasing>(t);
    case Ease::InOutElastic:
      return Run<E::elasticInOutEasing>(t);
    case Ease::InBounce:
      return Run<E::bounceInEasing>(t);
    case Ease::OutBounce:
      return Run<E::bounceOutEasing>(t);
    case Ease::InOutBounce:
      return Run<E::bounceInOutEasing>(t);
  }
  return t;
}

// Handles ---------------------------------------------------------------------------------------

TweenHandle& TweenHandle::OnComplete(Component* guard, std::function<void()> fn) {
  // A handle without an owner is returned unchanged, so calls can be chained onto a MoveTo that
  // made no tween.
  if (!owner_) return *this;
  // Looked up by id each time, since the tween may have moved in memory or been removed. On a
  // finished tween the callback is dropped, not run late; on a running one it replaces an earlier
  // callback.
  if (Tweens::Tween* t = owner_->Find(id_); t && !t->done) {
    t->guard = Ref<Component>(guard);
    t->onComplete = std::move(fn);
    t->hasCallback = true;
  }
  return *this;
}

TweenHandle& TweenHandle::OnComplete(Component* target, std::string operation) {
  if (!target) return *this;
  // Checked now, so that a misspelt operation is logged where it is set up and not when the tween
  // ends. The tween itself runs on.
  if (!target->typeInfo().FindMethod(operation)) {
    log::Error("Tween OnComplete: " + target->typeInfo().name + " has no operation \"" + operation +
               "\"");
    return *this;
  }
  // The callback holds a Ref, not the raw pointer, because the component may be destroyed before
  // the tween ends.
  Ref<Component> ref(target);
  return OnComplete(target, [ref, operation] {
    if (Component* c = ref.get()) {
      const TypeInfo& type = c->typeInfo();
      CallMethod(type, type.self(c), operation, Arg::None());
    }
  });
}

// With `complete` the object jumps to the target and the callback runs before this returns.
// Without it the object stays where it is and no callback runs.
void TweenHandle::Kill(bool complete) {
  if (!owner_) return;
  Tweens::Tween* t = owner_->Find(id_);
  if (!t || t->done) return;
  if (complete)
    owner_->Complete(*t);
  else
    t->done = true;
}

bool TweenHandle::IsActive() const {
  if (!owner_) return false;
  const Tweens::Tween* t = owner_->Find(id_);
  return t && !t->done && t->object;
}

// Service ---------------------------------------------------------------------------------------

TweenHandle Tweens::Move(GameObject* object, const Vec3& target, float seconds, Ease ease,
                         TweenSpace space) {
  // Refuses an object that is already being destroyed; the caller gets an empty handle.
  if (!object || object->doomed()) return {};
  Tween t;
  // Ids only grow and tweens are appended, which keeps the list sorted by id. Find's binary search
  // depends on that.
  t.id = nextId_++;
  t.object = Ref<GameObject>(object);
  t.space = space;
  t.ease = ease;
  // The start is read once, in the space of the tween, so the path does not follow later changes
  // to the position. When two tweens move the same object, the one made later is applied last and
  // its position stands.
  t.from = space == TweenSpace::World ? object->transform().position()
                                      : object->transform().localPosition();
  t.to = target;
  t.start = world_.time().timeAsDouble();
  // A negative time becomes 0. Such a tween still does not finish here but in the next Tweens
  // phase that handles it.
  t.duration = std::max(0.0f, seconds);
  tweens_.push_back(std::move(t));
  return {this, tweens_.back().id};
}

int Tweens::KillAll(const GameObject* object, bool complete) {
  if (!object) return 0;
  // Ids are collected first because completing a tween can run a callback that appends to tweens_,
  // which would invalidate the loop. Tweens made by those callbacks are not killed, and the result
  // counts those that were active at the start.
  std::vector<uint64_t> ids;
  for (const auto& t : tweens_)
    if (!t.done && t.object.get() == object) ids.push_back(t.id);
  for (uint64_t id : ids) TweenHandle(this, id).Kill(complete);
  return static_cast<int>(ids.size());
}

int Tweens::CountOf(const GameObject* object) const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) {
    // Without the null check, a null object would match tweens whose own object is gone.
    return !t.done && object && t.object.get() == object;
  }));
}

int Tweens::count() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                        [](const Tween& t) { return !t.done && t.object; }));
}

// The pointer holds until tweens_ next grows or is cleaned up, so callers use it at once and keep
// the id.
Tweens::Tween* Tweens::Find(uint64_t id) {
  auto it = std::lower_bound(tweens_.begin(), tweens_.end(), id,
                             [](const Tween& t, uint64_t i) { return t.id < i; });
  return it != tweens_.end() && it->id == id ? &*it : nullptr;
}

const Tweens::Tween* Tweens::Find(uint64_t id) const {
  // Casting const away is harmless here, as the other overload changes nothing.
  return const_cast<Tweens*>(this)->Find(id);
}

void Tweens::Apply(const Tween& t, const Vec3& p) const {
  GameObject* o = t.object.get();
  if (!o) return;
  if (t.space == TweenSpace::World)
    o->transform().SetPosition(p);
  else
    o->transform().SetLocalPosition(p);
}

// Being marked done first also stops a callback that kills its own tween with `complete` from
// completing it again.
void Tweens::Complete(Tween& t) {
  // The callback may make or end tweens (and so move this one in memory): copy what it needs.
  t.done = true;
  if (!t.object) return;
  // Sets the target itself, so no rounding from the interpolation remains in the final position.
  Apply(t, t.to);
  if (!t.hasCallback) return;
  // Tells a guard that was given and has since been destroyed, which cancels the callback, from no
  // guard at all, which lets it run.
  const bool guarded = t.guard.identity() != nullptr;
  Ref<Component> guard = t.guard;
  std::function<void()> fn = std::move(t.onComplete);
  t.onComplete = nullptr;
  if (guarded && !guard) return;
  // `t` may be dangling after this call and must not be used again.
  if (fn) fn();
}

void Tweens::OnPhase(Phase phase) {
  if (phase != Phase::Tweens) return;
  const double now = world_.time().timeAsDouble();
  const size_t n = tweens_.size();  // tweens made by callbacks start moving next frame
  // By index, since a callback may make the vector reallocate. Callbacks only mark tweens as done,
  // so the first n entries stay in place, and one killed by an earlier callback is skipped below.
  for (size_t i = 0; i < n; ++i) {
    Tween& t = tweens_[i];
    if (t.done) continue;
    if (!t.object) {
      t.done = true;  // its object was destroyed: no callback
      continue;
    }
    const double elapsed = now - t.start;
    // The slack absorbs rounding in the summed frame times: with a duration of 0.5, an elapsed
    // 0.4999995 already counts as finished instead of costing one more frame.
    if (elapsed + kTimeSlack >= t.duration) {
      Complete(t);
      continue;
    }
    // A duration of 0 has been dealt with above, so it is not divided by. With InQuad, 0.5 s of 2
    // s gives t = 0.25 and f = 0.0625; a move from 0 to 8 then stands at 0.5.
    const float f = Evaluate(t.ease, static_cast<float>(elapsed / t.duration));
    Apply(t, t.from + (t.to - t.from) * f);
  }
  // Removal waits until the loop is over so that its indices stay valid. It keeps the order of the
  // rest, as Find needs.
  std::erase_if(tweens_, [](const Tween& t) { return t.done; });
}

// Free functions --------------------------------------------------------------------------------

namespace {
// A null object gives null silently, while a World without the service is logged. In both cases
// the callers return an empty handle.
Tweens* ServiceOf(GameObject* object) {
  if (!object) return nullptr;
  Tweens* s = object->world().service<Tweens>();
  if (!s) log::Error("Tween: this World has no tween service");
  return s;
}
}  // namespace

TweenHandle MoveTo(GameObject* object, const Vec3& target, float seconds, Ease ease) {
  Tweens* s = ServiceOf(object);
  return s ? s->Move(object, target, seconds, ease, TweenSpace::World) : TweenHandle{};
}

TweenHandle MoveLocalTo(GameObject* object, const Vec3& target, float seconds, Ease ease) {
  Tweens* s = ServiceOf(object);
  return s ? s->Move(object, target, seconds, ease, TweenSpace::Local) : TweenHandle{};
}

}  // namespace eng
