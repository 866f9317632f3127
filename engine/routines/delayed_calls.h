#pragma once
/// Delayed calls: run a component's named operation after a delay of game time.
///
///   eng::CallLater(this, "levelcompleted", 1.0f);   // 1 s of game time from now
///   eng::CancelCalls(this, "levelcompleted");       // every pending call of that name
///
/// A call is due in the first frame (Phase::Routines) in which its delay of game time has
/// passed, and never in the frame it was made. Calls due in the same frame run in order of due
/// time, then of scheduling. A call ends unrun with its component (from the destroy call on);
/// it still runs when the component's object is inactive.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace eng {

class Component;

class DelayedCalls final : public Service {
 public:
  explicit DelayedCalls(World& world) : world_(world) {}

  /// Schedules `operation` of `target` after `delaySeconds` of game time (negative: 0). False,
  /// with an error, when the component's type has no such operation.
  bool Schedule(Component* target, std::string_view operation, double delaySeconds,
                const Arg& arg = Arg::None());
  /// Cancels every pending call of `operation` on `target`. Returns how many.
  int Cancel(const Component* target, std::string_view operation);
  /// Cancels every pending call on `target`. Returns how many.
  int CancelAll(const Component* target);
  bool IsPending(const Component* target, std::string_view operation) const;
  bool IsPending(const Component* target) const;
  /// Pending calls of the whole World (ones of destroyed components excluded).
  int pendingCount() const;

  void OnPhase(Phase phase) override;

 private:
  struct Call {
    uint64_t seq = 0;
    Ref<Component> target;
    std::string operation;
    Arg arg;
    double due = 0;     // game time
    int64_t frame = 0;  // the frame it was made in
    bool cancelled = false;
  };
  World& world_;
  std::vector<Call> calls_;
  uint64_t nextSeq_ = 1;
  bool running_ = false;
};

/// Schedules through the target's World (see DelayedCalls::Schedule).
bool CallLater(Component* target, std::string_view operation, double delaySeconds,
               const Arg& arg = Arg::None());
int CancelCalls(Component* target, std::string_view operation);
int CancelAllCalls(Component* target);
bool IsCallPending(Component* target, std::string_view operation);

}  // namespace eng
