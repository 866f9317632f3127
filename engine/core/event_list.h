#pragma once
/// Scene-bound event lists: an ordered list of (target component, operation name, optional
/// argument) set in a file, plus listeners added by code. Buttons' click lists, toggles' change
/// lists and the game's configurable event lists are of this type.
///
/// File form: [{"target": {"ref": "Path", "component": "Type"}, "operation": "Name",
///              "arg": "text" | number | true/false, "dynamic": false}, ...]
/// A call marked "dynamic" receives the argument given to Invoke (a toggle's new value) instead
/// of its own.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/reflect.h"

namespace eng {

class Component;

struct EventCall {
  Ref<Component> target;
  std::string operation;
  Arg arg;
  bool dynamic = false;
};

class EventList {
 public:
  std::vector<EventCall> calls;

  /// A code listener; runs after the file-set calls, in the order added.
  void AddListener(std::function<void()> fn);
  /// A listener that is skipped (and dropped) once `owner` is gone.
  void AddListener(Ref<Component> owner, std::function<void()> fn);
  void AddListener(std::function<void(const Arg&)> fn);
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  /// Runs every call whose target is alive, then the listeners. Calls added during the
  /// invocation wait for the next one.
  void Invoke() const { Invoke(Arg::None()); }
  void Invoke(const Arg& dynamicArg) const;

 private:
  struct Listener {
    bool owned = false;
    Ref<Component> owner;
    std::function<void(const Arg&)> fn;
  };
  std::vector<Listener> listeners_;
};

}  // namespace eng
