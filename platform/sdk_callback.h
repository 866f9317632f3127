#pragma once
/// Result callbacks of the channel components: a callable taking the native part's result code
/// (1 success, anything else failure).

#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/handle.h"

/// A message payload: JSON text, the empty text, or none at all (absent is not the empty text).
using SDKPayload = std::optional<std::string>;

/// A callback kept in a channel component's slot until the next request of its kind replaces
/// it. Made from a plain callable, or bound to an owner (a component or scene object): a bound
/// callback reads as empty once its owner has been destroyed, so a slot never calls into a
/// dead object.
///   HUAWEISDK->HUAWEIADVideoPlay(unit, SDKCallback(this, [self = eng::Ref<Shop>(this)](int code) {
///     if (code == 1) self->GiveReward();
///   }));
class SDKCallback {
 public:
  SDKCallback() = default;
  SDKCallback(std::nullptr_t) {}
  template <class F>
  requires(!std::same_as<std::decay_t<F>, SDKCallback> && std::invocable<F&, int>)
      SDKCallback(F&& f)
      : fn_(std::forward<F>(f)) {}
  template <class F>
  requires std::invocable<F&, int> SDKCallback(eng::Tracked* owner, F&& f)
      : fn_(std::forward<F>(f)), owner_(owner), bound_(true) {}

  /// True when set and, for a bound callback, its owner still exists.
  explicit operator bool() const { return fn_ && (!bound_ || owner_); }
  /// Calls it with `code` when it reads as set; does nothing otherwise.
  void operator()(int code) const {
    if (*this) fn_(code);
  }

 private:
  std::function<void(int)> fn_;
  eng::Ref<eng::Tracked> owner_;
  bool bound_ = false;
};
