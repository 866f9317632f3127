#pragma once
/// The one home of the game's class-wide state: registries, shared instances and values that
/// the game reaches through static names but that belong to one World.
///
///   class UIMgr { static inline fw::PerWorld<WindowDict> windows; ... };
///   UIMgr::windows->find(...);            // the dictionary of the current World
///   static inline fw::PerWorld<int> mChannel{0};
///   mChannel = 3;  if (mChannel == 3) ...  // reads and writes the current World's value
///
/// | where the T lives                          | made                         | destroyed            |
/// |--------------------------------------------|------------------------------|----------------------|
/// | the current World (eng::World::Current()), | on first use in that World,  | with that World:     |
/// | or the one named with `in(world)`          | from the initial value       | after its scenes,    |
/// |                                            | (or T{})                     | before its services  |
/// | between Worlds (no World, or one whose     | on first use after a World   | when the next World  |
/// | kept state has already gone)               | was made                     | is made and asked    |
///
/// So a World torn down and a new one made start from fresh state, however the game or a test
/// left the old one, and two live Worlds never share an entry. The T is owned by its World: a
/// pointer or reference to it is good for the current call only. A registry that refers to
/// scene objects holds weak references (eng::Ref), which read as absent once their target is
/// destroyed.
///
/// Game thread only, like the World.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/world.h"

namespace fw {

namespace detail {
template <class T>
concept HasArrow = requires(T& t) {
  t.operator->();
};
template <class T>
concept HasGet = requires(T& t) {
  t.get();
};
template <class T>
concept HasValueOr = requires(T& t) {
  t.value_or(std::declval<typename T::value_type>());
};
}  // namespace detail

template <class T>
class PerWorld {
 public:
  /// Every World starts from T{}.
  PerWorld() = default;
  /// Every World starts from a copy of `initial`.
  explicit PerWorld(T initial) requires std::copy_constructible<T>
      : make_([initial = std::move(initial)] { return std::make_unique<Kept>(initial); }) {}
  PerWorld(const PerWorld&) = delete;
  PerWorld& operator=(const PerWorld&) = delete;

  /// The T of the current World (or of the time between Worlds).
  T& operator*() const { return Here(eng::World::Current()); }
  /// Member access on the T; for a T that is itself a reference (eng::Ref, say), on what it
  /// refers to.
  decltype(auto) operator->() const {
    if constexpr (detail::HasArrow<T>)
      return (**this);
    else
      return &**this;
  }
  /// The T of `world`.
  T& in(eng::World& world) const { return Here(&world); }

  // The T's own ways, so that a static name keeps reading as the field it was ------------------
  operator T&() const { return **this; }
  template <class U>
  requires(!std::same_as<std::remove_cvref_t<U>, PerWorld>) && requires(T& t, U&& u) {
    t = std::forward<U>(u);
  }
  PerWorld& operator=(U&& value) {
    **this = std::forward<U>(value);
    return *this;
  }
  template <class U>
  requires(!std::same_as<std::remove_cvref_t<U>, PerWorld>) friend bool operator==(
      const PerWorld& a, const U& b) {
    return *a == b;
  }
  template <class U>
  decltype(auto) operator+=(U&& value) const {
    return **this += std::forward<U>(value);
  }
  template <class U>
  decltype(auto) operator-=(U&& value) const {
    return **this -= std::forward<U>(value);
  }
  /// For a T like eng::Ref or std::optional: what it holds, whether it holds it, and letting
  /// it go.
  auto get() const requires detail::HasGet<T> { return (**this).get(); }
  explicit operator bool() const requires(!std::is_arithmetic_v<T>) &&
      std::constructible_from<bool, T&> {
    return static_cast<bool>(**this);
  }
  void reset() const requires requires(T& t) { t.reset(); }
  { (**this).reset(); }
  template <class U>
  auto value_or(U&& fallback) const requires detail::HasValueOr<T> {
    return (**this).value_or(std::forward<U>(fallback));
  }

 private:
  class Kept final : public eng::World::KeptState {
   public:
    Kept() : value() {}
    explicit Kept(const T& initial) : value(initial) {}
    T value;
  };

  T& Here(eng::World* world) const {
    if (world) {
      eng::World::KeptState* kept =
          world->keptState(this, [&] { return std::unique_ptr<eng::World::KeptState>(Make()); });
      if (kept) return static_cast<Kept*>(kept)->value;
    }
    // Between Worlds: one T for the time after the last World made.
    const uint64_t after = eng::World::LastSerial();
    if (!between_ || betweenAfter_ != after) {
      between_ = Make();
      betweenAfter_ = after;
    }
    return between_->value;
  }

  std::unique_ptr<Kept> Make() const { return make_ ? make_() : std::make_unique<Kept>(); }

  std::function<std::unique_ptr<Kept>()> make_;
  mutable std::unique_ptr<Kept> between_;
  mutable uint64_t betweenAfter_ = 0;
};

}  // namespace fw
