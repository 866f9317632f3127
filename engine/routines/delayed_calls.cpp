/*
 * Runs component operations by name once a delay of game time has passed. Scheduling checks the
 * component and the operation, then appends a call with its due time, its frame and a rising
 * sequence number; cancelling just marks entries. In the Routines phase the due calls are picked,
 * sorted and run, and used-up entries are erased afterwards. The free functions find the service
 * through the component's World and forward to it.
 */
#include "engine/routines/delayed_calls.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace eng {

namespace {
constexpr double kTimeSlack = 1e-6;  // see routines.cpp
}

bool DelayedCalls::Schedule(Component* target, std::string_view operation, double delaySeconds,
                            const Arg& arg) {
  if (!target || target->doomed()) {
    log::Warning("CallLater: the component is destroyed; \"" + std::string(operation) +
                 "\" is not scheduled");
    return false;
  }
  // An unknown name fails here, at the caller; whether the operation can take the argument shows
  // when the call runs.
  if (!target->typeInfo().FindMethod(operation)) {
    log::Error("CallLater: " + target->typeInfo().name + " has no operation \"" +
               std::string(operation) + "\"");
    return false;
  }
  Call c;
  // Numbers rise and calls are appended, so calls_ stays sorted by seq, which the binary search in
  // OnPhase relies on.
  c.seq = nextSeq_++;
  c.target = Ref<Component>(target);
  c.operation = std::string(operation);
  c.arg = arg;
  c.due = world_.time().timeAsDouble() + std::max(0.0, delaySeconds);
  c.frame = world_.time().frameCount();
  calls_.push_back(std::move(c));
  return true;
}

int DelayedCalls::Cancel(const Component* target, std::string_view operation) {
  int n = 0;
  // Marked rather than erased, because an operation run by OnPhase may cancel calls while that
  // loop is still working through the list.
  for (auto& c : calls_)
    if (!c.cancelled && target && c.target.get() == target && c.operation == operation) {
      c.cancelled = true;
      ++n;
    }
  return n;
}

int DelayedCalls::CancelAll(const Component* target) {
  int n = 0;
  for (auto& c : calls_)
    if (!c.cancelled && target && c.target.get() == target) {
      c.cancelled = true;
      ++n;
    }
  return n;
}

bool DelayedCalls::IsPending(const Component* target, std::string_view operation) const {
  return target && std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
           return !c.cancelled && c.target.get() == target && c.operation == operation;
         });
}

bool DelayedCalls::IsPending(const Component* target) const {
  return target && std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
           return !c.cancelled && c.target.get() == target;
         });
}

int DelayedCalls::pendingCount() const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [](const Call& c) { return !c.cancelled && c.target; }));
}

void DelayedCalls::OnPhase(Phase phase) {
  if (phase != Phase::Routines || running_) return;
  const double now = world_.time().timeAsDouble();
  const int64_t frame = world_.time().frameCount();

  // Holds copies, not pointers: an operation may schedule more calls, and a growing vector moves
  // its entries.
  struct Due {
    double due;
    uint64_t seq;
  };
  std::vector<Due> due;
  // A call made in frame 10 with delay 0 is already due by time, but 10 < 10 fails, so it runs in
  // frame 11 at the earliest.
  for (const auto& c : calls_)
    if (!c.cancelled && c.frame < frame && now + kTimeSlack >= c.due) due.push_back({c.due, c.seq});
  std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });

  running_ = true;
  for (const Due& d : due) {
    // Calls stay in scheduling order, so the list is sorted by seq; earlier calls may have
    // cancelled this one or scheduled more.
    auto it = std::lower_bound(calls_.begin(), calls_.end(), d.seq,
                               [](const Call& c, uint64_t s) { return c.seq < s; });
    if (it == calls_.end() || it->seq != d.seq || it->cancelled) continue;
    // Marked before the call, so that the operation no longer counts as pending and can schedule
    // itself again under the same name.
    it->cancelled = true;  // consumed
    Component* target = it->target.get();
    if (!target) continue;
    // Copied out because scheduling inside the operation can reallocate calls_ and leave `it`
    // dangling.
    const std::string operation = it->operation;
    const Arg arg = it->arg;
    const TypeInfo& type = target->typeInfo();
    if (!CallMethod(type, type.self(target), operation, arg))
      log::Error("CallLater: " + type.name + "." + operation + " cannot take " + arg.Describe());
  }
  running_ = false;
  std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.target; });
}

namespace {
DelayedCalls* ServiceOf(Component* target, const char* what) {
  if (!target) {
    log::Warning(std::string(what) + ": no component");
    return nullptr;
  }
  DelayedCalls* s = target->world().service<DelayedCalls>();
  if (!s) log::Error(std::string(what) + ": this World has no delayed-call service");
  return s;
}
}  // namespace

bool CallLater(Component* target, std::string_view operation, double delaySeconds, const Arg& arg) {
  DelayedCalls* s = ServiceOf(target, "CallLater");
  return s && s->Schedule(target, operation, delaySeconds, arg);
}

// Zero can mean no match, no component or no service; the last two are also logged.
int CancelCalls(Component* target, std::string_view operation) {
  DelayedCalls* s = ServiceOf(target, "CancelCalls");
  return s ? s->Cancel(target, operation) : 0;
}

int CancelAllCalls(Component* target) {
  DelayedCalls* s = ServiceOf(target, "CancelAllCalls");
  return s ? s->CancelAll(target) : 0;
}

bool IsCallPending(Component* target, std::string_view operation) {
  DelayedCalls* s = ServiceOf(target, "IsCallPending");
  return s && s->IsPending(target, operation);
}

}  // namespace eng
