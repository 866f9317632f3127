#pragma once
/// Position tweens: move an object's world or local position to a target over a duration of game
/// time with an easing curve, then run a completion callback.
///
///   eng::MoveLocalTo(rifle, {0.3f, -1.036f, 2.67f}, 0.5f).OnComplete(this, "OnScoped");
///   eng::MoveTo(coin, target, 0.7f, eng::Ease::Linear).OnComplete(this, [this] { keyreached(); });
///
/// Rules
/// - Tweens advance in Phase::Tweens on game time (scaled). The start position is taken when the
///   tween is made; a tween made in a frame first moves in that frame's Tweens phase. It
///   completes in the first frame in which its duration has passed: the object is put exactly on
///   the target, then the callback runs once.
/// - Several tweens may run on one object at once; each writes its own value every frame, in the
///   order they were made.
/// - A tween ends without its callback when its object is doomed, and a callback does not run
///   when the component it was bound to is gone.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace eng {

class Component;
class GameObject;

/// Easing curves (Robert Penner's). The default of every tween is OutQuad.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};
constexpr Ease kDefaultEase = Ease::OutQuad;

/// The eased fraction of `t` in [0, 1] (0 at 0 and 1 at 1 for every curve).
float Evaluate(Ease ease, float t);

enum class TweenSpace { World, Local };

class Tweens;

/// Names one tween; use it right away to add a callback, or keep it to kill the tween. It must
/// not outlive the World.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(Tweens* owner, uint64_t id) : owner_(owner), id_(id) {}

  /// Runs `fn` on completion if `guard` is still alive then (and the tween's object).
  TweenHandle& OnComplete(Component* guard, std::function<void()> fn);
  /// Runs the named operation of `target` on completion if it is still alive then.
  TweenHandle& OnComplete(Component* target, std::string operation);
  /// Ends the tween where it is, without its callback (with `complete`: on the target, with it).
  void Kill(bool complete = false);
  bool IsActive() const;
  uint64_t id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  Tweens* owner_ = nullptr;
  uint64_t id_ = 0;
};

class Tweens final : public Service {
 public:
  explicit Tweens(World& world) : world_(world) {}

  /// Moves `object`'s world position (or local position) to `target` over `seconds` of game
  /// time. An empty handle for an absent object.
  TweenHandle Move(GameObject* object, const Vec3& target, float seconds, Ease ease = kDefaultEase,
                   TweenSpace space = TweenSpace::World);
  TweenHandle MoveLocal(GameObject* object, const Vec3& target, float seconds,
                        Ease ease = kDefaultEase) {
    return Move(object, target, seconds, ease, TweenSpace::Local);
  }

  /// Ends every tween of `object` (see TweenHandle::Kill). Returns how many.
  int KillAll(const GameObject* object, bool complete = false);
  /// Tweens running on `object`.
  int CountOf(const GameObject* object) const;
  int count() const;

  void OnPhase(Phase phase) override;

 private:
  friend class TweenHandle;
  struct Tween {
    uint64_t id = 0;
    Ref<GameObject> object;
    TweenSpace space = TweenSpace::World;
    Ease ease = kDefaultEase;
    Vec3 from{0.0f};
    Vec3 to{0.0f};
    double start = 0;     // game time when made
    double duration = 0;  // game seconds
    Ref<Component> guard;
    std::function<void()> onComplete;
    bool hasCallback = false;
    bool done = false;
  };
  Tween* Find(uint64_t id);
  const Tween* Find(uint64_t id) const;
  /// Puts the object on the target and runs the callback (once).
  void Complete(Tween& t);
  void Apply(const Tween& t, const Vec3& p) const;

  World& world_;
  std::vector<Tween> tweens_;
  uint64_t nextId_ = 1;
};

/// Tweens through the object's World (see Tweens::Move).
TweenHandle MoveTo(GameObject* object, const Vec3& target, float seconds, Ease ease = kDefaultEase);
TweenHandle MoveLocalTo(GameObject* object, const Vec3& target, float seconds,
                        Ease ease = kDefaultEase);

}  // namespace eng
