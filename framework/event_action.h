#pragma once
/// Handlers and ordered multicast lists of handlers, shared by the event hub and the pools.
///
/// An `EventAction<>` takes no argument; an `EventAction<T>` takes one `T`. A handler is one of:
///   - a member function of a tracked object (component, scene object, data asset):
///       EventAction<>(this, &SniperHolder::OnShoot)
///   - a free or static function: EventAction<>(&OnQuit)
///   - a callable bound to an owner: EventAction<>::Bind(this, [..] { ... })
/// Two handlers are equal when they call the same operation on the same object, so a handler
/// made again from the same object and member function removes the one added earlier. A bound
/// callable has no such identity: only copies of the value `Bind` returned are equal to it.
/// A handler whose object (or owner) has been destroyed stays equal to a fresh one made from
/// the same object, but it no longer runs.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/handle.h"

namespace fw {

template <class... Args>
class EventAction {
  static_assert(sizeof...(Args) <= 1, "a handler takes no argument or one");

 public:
  /// A missing handler (the hub rejects it).
  EventAction() = default;
  EventAction(std::nullptr_t) {}

  /// A member function of a tracked object (the function may be declared in a base of the
  /// object's class). A null object or function makes a missing handler.
  template <class O, class C, class... P>
  requires std::derived_from<O, C> && std::derived_from<C, eng::Tracked> &&
      (sizeof...(P) == sizeof...(Args)) &&
      std::is_invocable_v<void (C::*)(P...), C*, Args...> EventAction(O* object,
                                                                      void (C::*fn)(P...)) {
    BindMember(static_cast<C*>(object), fn);
  }
  template <class O, class C, class... P>
  requires std::derived_from<O, C> && std::derived_from<C, eng::Tracked> &&
      (sizeof...(P) == sizeof...(Args)) &&
      std::is_invocable_v<void (C::*)(P...) const, const C*, Args...> EventAction(
          const O* object, void (C::*fn)(P...) const) {
    BindMember(static_cast<const C*>(object), fn);
  }

  /// A free or static function. A null function makes a missing handler.
  EventAction(void (*fn)(Args...)) {
    if (!fn) return;
    call_ = fn;
    SetKey(fn);
  }

  /// A callable that runs while `owner` lives (a null owner: always). Equal only to its copies.
  static EventAction Bind(const eng::Tracked* owner, std::function<void(Args...)> fn) {
    EventAction a;
    if (!fn) return a;
    a.call_ = std::move(fn);
    a.token_ = std::make_shared<char>(0);
    if (owner) {
      a.object_ = eng::Ref<eng::Tracked>(const_cast<eng::Tracked*>(owner));
      a.hasObject_ = true;
    }
    return a;
  }

  /// True unless the handler is missing (a handler whose object is gone is still set).
  explicit operator bool() const { return static_cast<bool>(call_); }
  /// True when set and its object, if it has one, is alive.
  bool alive() const { return call_ && (!hasObject_ || object_); }

  /// Runs the handler; does nothing when it is missing or its object is gone.
  void operator()(Args... args) const {
    if (alive()) call_(args...);
  }

  friend bool operator==(const EventAction& a, const EventAction& b) {
    if (!a.call_ || !b.call_) return !a.call_ && !b.call_;
    if (a.hasObject_ != b.hasObject_ || !a.object_.SameTarget(b.object_)) return false;
    if (a.token_ || b.token_) return a.token_ == b.token_;
    return a.fnType_ && b.fnType_ && *a.fnType_ == *b.fnType_ && a.fnBytes_ == b.fnBytes_;
  }

 private:
  static constexpr size_t kFnBytes = 32;

  template <class C, class F>
  void BindMember(C* object, F fn) {
    if (!object || !fn) return;
    using Target = std::remove_const_t<C>;
    eng::Ref<Target> ref(const_cast<Target*>(object));
    call_ = [ref, fn](Args... args) {
      if (Target* o = ref.get()) (o->*fn)(args...);
    };
    object_ = eng::Ref<eng::Tracked>(ref);
    hasObject_ = true;
    SetKey(fn);
  }

  template <class F>
  void SetKey(const F& fn) {
    static_assert(sizeof(F) <= kFnBytes, "function pointer too large for the handler key");
    fnType_ = &typeid(F);
    fnBytes_.fill(0);
    std::memcpy(fnBytes_.data(), &fn, sizeof(F));
  }

  std::function<void(Args...)> call_;
  eng::Ref<eng::Tracked> object_;
  bool hasObject_ = false;
  const std::type_info* fnType_ = nullptr;
  std::array<unsigned char, kFnBytes> fnBytes_{};
  std::shared_ptr<const char> token_;
};

/// An ordered multicast list of handlers. Handlers run in the order they were added; the same
/// handler may be added more than once and then runs once per addition.
template <class... Args>
class ActionList {
 public:
  using Action = EventAction<Args...>;

  /// Appends `action` (a missing one is ignored). Entries whose object is gone are dropped here:
  /// they would never run again.
  void Add(Action action) {
    if (!action) return;
    std::erase_if(items_, [](const Action& a) { return !a.alive(); });
    items_.push_back(std::move(action));
  }
  /// Takes out one occurrence: the last-added one equal to `action`. Nothing if none is equal.
  void Remove(const Action& action) {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
      if (*it == action) {
        items_.erase(std::next(it).base());
        return;
      }
  }
  ActionList& operator+=(Action action) {
    Add(std::move(action));
    return *this;
  }
  ActionList& operator-=(const Action& action) {
    Remove(action);
    return *this;
  }

  /// Runs every handler of a snapshot taken now: handlers added or removed meanwhile take effect
  /// from the next call. A handler that throws ends the run and the exception reaches the caller.
  void Invoke(Args... args) const {
    const std::vector<Action> snapshot = items_;
    for (const Action& a : snapshot) a(args...);
  }

  bool empty() const { return items_.empty(); }
  int size() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }

 private:
  std::vector<Action> items_;
};

}  // namespace fw
