/*
 * Keeps event callbacks and runs them with one argument. The AddListener overloads wrap their
 * callbacks into one record form that takes an Arg. Invoke calls the named operations on living
 * targets, then the listeners, then drops listeners whose owner is gone.
 */
#include "engine/core/event_list.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng {

void EventList::AddListener(std::function<void()> fn) {
  listeners_.push_back({false, {}, [fn = std::move(fn)](const Arg&) { fn(); }});
}

void EventList::AddListener(Ref<Component> owner, std::function<void()> fn) {
  // The flag separates a listener whose owner is gone from one added without an owner, since both
  // references read as absent.
  listeners_.push_back({true, std::move(owner), [fn = std::move(fn)](const Arg&) { fn(); }});
}

void EventList::AddListener(std::function<void(const Arg&)> fn) {
  listeners_.push_back({false, {}, std::move(fn)});
}

void EventList::Invoke(const Arg& dynamicArg) const {
  // Snapshots: calls and listeners added while running wait for the next invocation.
  const std::vector<EventCall> calls_now = calls;
  for (const EventCall& call : calls_now) {
    Component* target = call.target.get();
    if (!target) continue;
    const Arg& arg = call.dynamic ? dynamicArg : call.arg;
    const TypeInfo& type = target->typeInfo();
    if (!CallMethod(type, type.self(target), call.operation, arg))
      log::Error("event call: " + type.name + " has no operation \"" + call.operation +
                 "\" taking " + arg.Describe());
  }
  // Copied after the calls above, so a listener they add or remove already counts here.
  const std::vector<Listener> listeners_now = listeners_;
  for (const Listener& l : listeners_now) {
    if (l.owned && !l.owner) continue;
    l.fn(dynamicArg);
  }
  auto& self = const_cast<EventList&>(*this);
  std::erase_if(self.listeners_, [](const Listener& l) { return l.owned && !l.owner; });
}

}  // namespace eng
