#pragma once
/// Waiting routines: C++20 coroutines started on a component and resumed by the frame loop.
///
///   eng::Routine Door::Open(float seconds) {
///     co_await eng::WaitSeconds(seconds);          // game time
///     co_await eng::NextFrame();
///     co_await eng::WaitUntil([ref = eng::Ref<Door>(this)] { return !ref || ref->unlocked; });
///     co_await world().LoadSceneAsync("Next");      // any completion-polled operation
///     co_await Fade();                              // another routine, run inside this one
///   }
///   eng::StartRoutine(this, Open(2));
///
/// Rules
/// - Starting a routine runs it synchronously up to its first wait. Starting one on an object that
///   is not active in the hierarchy (or on a doomed component) does nothing and logs a warning.
/// - Every wait suspends until the next frame at the earliest. Time, condition and frame waits
///   resume in Phase::Routines; waits on completion-polled operations (background scene loads,
///   HTTP requests) resume in Phase::Polling.
/// - A routine ends when its component or object is doomed or the object stops being active in
///   the hierarchy; it never resumes after that, even when the object is active again. Its
///   frame (locals, captured values, awaited operations) is released at the latest at the end
///   of that frame, before the component's memory goes. The component is never touched.
/// - Locals of a routine must not use the component in their destructors.
/// - Routines still waiting when the World goes are released with this service, after the
///   services added later are gone: what a routine holds must not need its service then.
/// - An exception escaping a routine is logged as an error and ends it.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace eng {

class Component;
class Routines;

namespace detail {
struct RoutineTask;
}

/// An operation that a routine can wait for by polling: a type with a `bool isDone` member or a
/// `bool isDone() const` function, held through a shared_ptr (the routine keeps it alive while
/// it waits and releases it when it ends). Background scene loads are such operations.
template <class T>
concept CompletionPolled = requires(const T& op) {
  { op.isDone } -> std::convertible_to<bool>;
}
|| requires(const T& op) {
  { op.isDone() } -> std::convertible_to<bool>;
};

template <CompletionPolled T>
bool IsComplete(const T& op) {
  if constexpr (requires { op.isDone(); })
    return op.isDone();
  else
    return op.isDone;
}

/// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { NextFrame, GameSeconds, RealSeconds, Condition, Polled };
  Kind kind = Kind::NextFrame;
  double seconds = 0;          ///< GameSeconds / RealSeconds
  std::function<bool()> done;  ///< Condition / Polled
  std::shared_ptr<void> hold;  ///< what the wait keeps alive (the polled operation)
};

namespace detail {
/// Puts the routine that owns `h` to sleep on `wait`.
void Suspend(std::coroutine_handle<> h, RoutineTask* task, RoutineWait wait);
}  // namespace detail

/// The return type of a waiting routine. Move-only; a routine that is never started (or
/// awaited) is destroyed unrun.
class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    /// Goes back to the awaiting routine, or to the frame loop for a routine that was started.
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    detail::RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if any
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    /// `co_await op` on a completion-polled operation waits until it is done.
    template <CompletionPolled T>
    auto await_transform(std::shared_ptr<T> op);
    template <class A>
    A&& await_transform(A&& a) const noexcept {
      return std::forward<A>(a);
    }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(h_); }

  /// Awaiting a routine runs it inside the awaiting one (same component, same rules); the
  /// awaiting routine goes on when it has finished. Its exception passes to the awaiter.
  auto operator co_await() && noexcept {
    struct Awaiter {
      Handle child;
      bool await_ready() const noexcept { return !child || child.done(); }
      std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        child.promise().task = parent.promise().task;
        child.promise().continuation = parent;
        return child;
      }
      void await_resume() const {
        if (child && child.promise().error) std::rethrow_exception(child.promise().error);
      }
    };
    return Awaiter{h_};
  }

 private:
  friend class Routines;
  explicit Routine(Handle h) : h_(h) {}
  Handle Release() { return std::exchange(h_, {}); }
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// Waits -------------------------------------------------------------------------------------------

/// The awaitable behind every wait; build it with the functions below.
struct [[nodiscard]] RoutineAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { detail::Suspend(h, h.promise().task, std::move(wait)); }
  void await_resume() const noexcept {}
};

/// Resumes in the next frame.
inline RoutineAwaiter NextFrame() {
  return {{RoutineWait::Kind::NextFrame}};
}
/// Resumes in the first frame in which `seconds` of game time (scaled) have passed.
inline RoutineAwaiter WaitSeconds(double seconds) {
  return {{RoutineWait::Kind::GameSeconds, seconds}};
}
/// Resumes in the first frame in which `seconds` of real time have passed (the virtual clock in
/// headless runs); the time scale does not apply.
inline RoutineAwaiter WaitRealSeconds(double seconds) {
  return {{RoutineWait::Kind::RealSeconds, seconds}};
}
/// Resumes in the first later frame in which `condition` returns true (checked once a frame).
inline RoutineAwaiter WaitUntil(std::function<bool()> condition) {
  return {{RoutineWait::Kind::Condition, 0, std::move(condition)}};
}
/// Resumes in the first later frame in which `condition` returns false.
inline RoutineAwaiter WaitWhile(std::function<bool()> condition) {
  return {{RoutineWait::Kind::Condition, 0, [c = std::move(condition)] { return !c(); }}};
}
/// Resumes in the Polling phase of the first later frame in which `op` is done. The routine
/// holds `op` until it resumes or ends. A null operation resumes in the next frame.
template <CompletionPolled T>
RoutineAwaiter WaitFor(std::shared_ptr<T> op) {
  if (!op) return NextFrame();
  const T* raw = op.get();
  return {{RoutineWait::Kind::Polled, 0, [raw] { return IsComplete(*raw); },
           std::static_pointer_cast<void>(std::move(op))}};
}

inline std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  if (std::coroutine_handle<> next = h.promise().continuation) return next;
  return std::noop_coroutine();
}

template <CompletionPolled T>
auto Routine::promise_type::await_transform(std::shared_ptr<T> op) {
  return WaitFor(std::move(op));
}

// Starting and stopping ---------------------------------------------------------------------------

/// Identifies one started routine. Empty when nothing was started.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

/// The service that owns and resumes every routine of a World.
class Routines final : public Service {
 public:
  explicit Routines(World& world);
  ~Routines() override;
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  /// Starts `routine` on `owner` and runs it up to its first wait. `name` lets it be stopped by
  /// name; empty: the name of the operation being started by name, if any.
  RoutineHandle Start(Component* owner, Routine routine, std::string name = {});
  /// Runs the named operation of `owner` (see RoutineOperation); the routines it starts on
  /// `owner` carry that name. Returns the first one started; logs an error when `owner` has no
  /// such operation.
  RoutineHandle Start(Component* owner, std::string_view operation, const Arg& arg = Arg::None());

  /// Ends a routine at once (a routine stopping itself ends at its next wait). False when it
  /// was not running.
  bool Stop(RoutineHandle routine);
  /// Ends every routine of `owner` with that name. Returns how many.
  int Stop(const Component* owner, std::string_view name);
  /// Ends every routine of `owner`. Returns how many.
  int StopAll(const Component* owner);

  bool IsRunning(RoutineHandle routine) const;
  /// Routines of `owner` still running (all of them, or those of one name).
  int CountOf(const Component* owner) const;
  int CountOf(const Component* owner, std::string_view name) const;
  /// Every running routine of the World.
  int count() const;

  void OnPhase(Phase phase) override;

  World& world() const { return world_; }

 private:
  friend void detail::Suspend(std::coroutine_handle<>, detail::RoutineTask*, RoutineWait);
  using Task = detail::RoutineTask;

  bool OwnerLive(const Task& t) const;
  /// Resumes `t` and finishes it if it ended, threw or was stopped meanwhile.
  void Resume(Task& t);
  void Finish(Task& t);
  void Compact();
  Task* Find(uint64_t id) const;

  World& world_;
  std::vector<std::unique_ptr<Task>> tasks_;
  std::vector<std::pair<const void*, std::string>> nameScopes_;  // operations started by name
  uint64_t nextId_ = 1;
  int depth_ = 0;  // nesting of resumes and stops: no compaction inside
  bool finishedSome_ = false;
};

/// Starts a routine on `owner` through its World's Routines service (see Routines::Start).
RoutineHandle StartRoutine(Component* owner, Routine routine, std::string name = {});
/// Starts a routine by the name of an operation of `owner` (see Routines::Start).
RoutineHandle StartRoutine(Component* owner, std::string_view operation,
                           const Arg& arg = Arg::None());
bool StopRoutine(Component* owner, RoutineHandle routine);
int StopRoutine(Component* owner, std::string_view name);
int StopAllRoutines(Component* owner);

/// Registers a routine-returning member as a named operation: calling the operation (by name,
/// from an event list or a delayed call) starts the routine on the component under that name.
///   void Ingame::Reflect(eng::TypeBuilder<Ingame>& t) {
///     eng::RoutineOperation(t, "accuaracyincrease", &Ingame::accuaracyincrease);
///   }
template <class T>
void RoutineOperation(TypeBuilder<T>& t, std::string name, Routine (T::*fn)()) {
  std::erase_if(t.info().methods, [&](const MethodInfo& m) { return m.name == name; });
  t.info().methods.push_back({name, Arg::Kind::None, [fn, name](void* self, const Arg&) {
                                T* c = static_cast<T*>(self);
                                StartRoutine(c, (c->*fn)(), name);
                              }});
}
template <class T, class P>
requires std::is_same_v<P, float> || std::is_same_v<P, int> || std::is_same_v<P, bool> ||
    std::is_same_v<P, std::string>
void RoutineOperation(TypeBuilder<T>& t, std::string name, Routine (T::*fn)(P)) {
  Arg::Kind kind = std::is_same_v<P, std::string> ? Arg::Kind::Text
                   : std::is_same_v<P, bool>      ? Arg::Kind::Flag
                                                  : Arg::Kind::Number;
  std::erase_if(t.info().methods, [&](const MethodInfo& m) { return m.name == name; });
  t.info().methods.push_back({name, kind, [fn, name](void* self, const Arg& a) {
                                T* c = static_cast<T*>(self);
                                if constexpr (std::is_same_v<P, std::string>)
                                  StartRoutine(c, (c->*fn)(a.text), name);
                                else if constexpr (std::is_same_v<P, bool>)
                                  StartRoutine(c, (c->*fn)(a.flag), name);
                                else
                                  StartRoutine(c, (c->*fn)(static_cast<P>(a.number)), name);
                              }});
}

}  // namespace eng
