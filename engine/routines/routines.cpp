/*
 * Runs coroutines as tasks owned by a World service. Starting one wraps it in a task and resumes
 * it at once; at a wait, Suspend records in the task what it waits for, and control returns to the
 * service. The phase pass walks the tasks, ends those whose owner is gone or was deactivated, and
 * resumes those whose wait is over. Finish destroys the coroutine frame, or defers that while the
 * routine is on the call stack. Finished tasks stay listed until a pass removes them outside any
 * nested resume, so task references hold meanwhile.
 */
#include "engine/routines/routines.h"

#include <algorithm>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace eng {

namespace detail {

/// One started routine: its outermost frame, the innermost frame to resume, and its wait.
struct RoutineTask {
  uint64_t id = 0;
  std::string name;
  Routines* service = nullptr;
  Ref<Component> owner;
  const void* ownerKey = nullptr;  // identity only; never dereferenced
  uint32_t deactivations = 0;      // the object's count when the routine started
  // Awaited routines live inside the frames that await them, so destroying this one releases the
  // whole chain.
  Routine::Handle top;
  // Set at each wait. When an awaited routine ends, control goes straight to its awaiter, and the
  // next wait updates this.
  std::coroutine_handle<> current;
  RoutineWait wait;
  int64_t waitFrame = 0;
  double deadline = 0;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

void Suspend(std::coroutine_handle<> h, RoutineTask* task, RoutineWait wait) {
  ENGINE_ASSERT(task, "a routine waited without being started");
  // Nothing will resume it: the coroutine stays suspended until its owner destroys it.
  if (!task) return;
  const Clock& clock = task->service->world().time();
  task->current = h;
  // OnPhase compares this with the current frame, so a wait of 0 seconds begun in frame 10 ends no
  // earlier than frame 11.
  task->waitFrame = clock.frameCount();
  if (wait.kind == RoutineWait::Kind::GameSeconds)
    task->deadline = clock.timeAsDouble() + wait.seconds;
  else if (wait.kind == RoutineWait::Kind::RealSeconds)
    task->deadline = clock.realtimeSinceStartup() + wait.seconds;
  task->wait = std::move(wait);
}

}  // namespace detail

namespace {

// Time waits compare sums of frame deltas with durations often given as floats; keep a wait of
// exactly k frames from slipping to k + 1 on rounding (a microsecond is far below a frame).
constexpr double kTimeSlack = 1e-6;

std::string Describe(const detail::RoutineTask& t) {
  std::string text = "routine";
  if (!t.name.empty()) text += " \"" + t.name + "\"";
  if (const Component* c = t.owner.get())
    text += " of " + c->typeInfo().name + " on \"" + c->gameObject()->Path() + "\"";
  return text;
}

std::string ExceptionText(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

}  // namespace

Routines::Routines(World& world) : world_(world) {}

Routines::~Routines() {
  ++depth_;
  for (auto& t : tasks_) {
    t->running = false;
    Finish(*t);
  }
  --depth_;
  tasks_.clear();
}

RoutineHandle Routines::Start(Component* owner, Routine routine, std::string name) {
  if (!routine.valid()) return {};
  if (!owner || owner->doomed()) {
    log::Warning("StartRoutine: the component is destroyed; the routine does not start");
    return {};
  }
  GameObject* object = owner->gameObject();
  if (!object->activeInHierarchy()) {
    log::Warning("StartRoutine: \"" + object->Path() + "\" is inactive; the routine" +
                 (name.empty() ? std::string() : " \"" + name + "\"") + " of " +
                 owner->typeInfo().name + " does not start");
    return {};
  }
  // An unnamed routine takes the name of the operation being started on the same component. The
  // search begins at the innermost scope and skips other components.
  if (name.empty())
    for (auto it = nameScopes_.rbegin(); it != nameScopes_.rend(); ++it)
      if (it->first == owner) {
        name = it->second;
        break;
      }

  auto task = std::make_unique<Task>();
  Task& t = *task;
  t.id = nextId_++;
  t.name = std::move(name);
  t.service = this;
  t.owner = Ref<Component>(owner);
  t.ownerKey = owner;
  t.deactivations = object->deactivationCount();
  t.top = routine.Release();
  // Suspend gets the task through the promise, so this link must be in place before the first
  // resume.
  t.top.promise().task = &t;
  t.current = t.top;
  // Listed before it runs, so the routine can be found and stopped during its first stretch. The
  // task sits on the heap, so `t` survives growth of the vector.
  tasks_.push_back(std::move(task));
  const RoutineHandle handle{t.id};
  Resume(t);
  return handle;
}

RoutineHandle Routines::Start(Component* owner, std::string_view operation, const Arg& arg) {
  if (!owner || owner->doomed()) {
    log::Warning("StartRoutine: the component is destroyed; \"" + std::string(operation) +
                 "\" does not start");
    return {};
  }
  const TypeInfo& type = owner->typeInfo();
  if (!type.FindMethod(operation)) {
    log::Error("StartRoutine: " + type.name + " has no operation \"" + std::string(operation) +
               "\"");
    return {};
  }
  // Routines the operation starts get ids from here on. If this is 7 and it starts one on another
  // component (7), then one on `owner` (8), the loop below returns 8.
  const uint64_t firstId = nextId_;
  nameScopes_.emplace_back(owner, std::string(operation));
  struct PopScope {
    std::vector<std::pair<const void*, std::string>>& scopes;
    ~PopScope() { scopes.pop_back(); }
  } pop{nameScopes_};
  if (!CallMethod(type, type.self(owner), operation, arg)) {
    log::Error("StartRoutine: " + type.name + "." + std::string(operation) + " cannot take " +
               arg.Describe());
    return {};
  }
  // Compares ownerKey because a routine that already ran to its end has had its owner reference
  // reset; its handle is still returned.
  for (const auto& t : tasks_)
    if (t->id >= firstId && t->ownerKey == owner) return {t->id};
  return {};
}

bool Routines::Stop(RoutineHandle routine) {
  Task* t = Find(routine.id);
  if (!t || t->finished || t->stopRequested) return false;
  Finish(*t);
  return true;
}

int Routines::Stop(const Component* owner, std::string_view name) {
  if (!owner) return 0;
  int n = 0;
  // Indexed because destroying a frame runs the destructors of its locals, which could start
  // routines and reallocate tasks_.
  for (size_t i = 0; i < tasks_.size(); ++i) {
    Task& t = *tasks_[i];
    if (t.finished || t.stopRequested || t.owner.get() != owner || t.name != name) continue;
    Finish(t);
    ++n;
  }
  return n;
}

int Routines::StopAll(const Component* owner) {
  if (!owner) return 0;
  int n = 0;
  for (size_t i = 0; i < tasks_.size(); ++i) {
    Task& t = *tasks_[i];
    if (t.finished || t.stopRequested || t.owner.get() != owner) continue;
    Finish(t);
    ++n;
  }
  return n;
}

// Checks the owner too, so a routine whose object was just deactivated counts as ended before a
// pass releases it.
bool Routines::IsRunning(RoutineHandle routine) const {
  const Task* t = Find(routine.id);
  return t && !t->finished && !t->stopRequested && OwnerLive(*t);
}

int Routines::CountOf(const Component* owner) const {
  int n = 0;
  for (const auto& t : tasks_)
    if (!t->finished && !t->stopRequested && owner && t->owner.get() == owner && OwnerLive(*t)) ++n;
  return n;
}

int Routines::CountOf(const Component* owner, std::string_view name) const {
  int n = 0;
  for (const auto& t : tasks_)
    if (!t->finished && !t->stopRequested && owner && t->owner.get() == owner && t->name == name &&
        OwnerLive(*t))
      ++n;
  return n;
}

int Routines::count() const {
  int n = 0;
  for (const auto& t : tasks_)
    if (!t->finished && !t->stopRequested && OwnerLive(*t)) ++n;
  return n;
}

// The count catches an object switched off and on again between passes: it is active, but a
// routine started at count 2 does not match count 3 and ends.
bool Routines::OwnerLive(const Task& t) const {
  const Component* c = t.owner.get();
  if (!c) return false;
  const GameObject* o = c->gameObject();
  return o->activeInHierarchy() && o->deactivationCount() == t.deactivations;
}

void Routines::Resume(Task& t) {
  ++depth_;
  t.running = true;
  // Must come before the resume, since Suspend stores the next wait here while the coroutine runs.
  t.wait = {};  // releases what the last wait held
  t.current.resume();
  t.running = false;
  --depth_;
  if (t.top.done() || t.stopRequested) Finish(t);
}

void Routines::Finish(Task& t) {
  if (t.finished) return;
  if (t.running) {
    // Stopped from inside itself (or from a routine it started): ends when it next suspends.
    t.stopRequested = true;
    return;
  }
  // Set before the frame goes, so that a Finish reached from a local's destructor returns at the
  // top.
  t.finished = true;
  finishedSome_ = true;
  if (t.top) {
    // The exception lives in the promise and the description needs the owner, so this is logged
    // before either is released.
    if (t.top.done() && t.top.promise().error)
      log::Error(Describe(t) + " failed: " + ExceptionText(t.top.promise().error));
    Routine::Handle h = std::exchange(t.top, {});
    ++depth_;
    h.destroy();  // locals and awaited routines go with the frame
    --depth_;
  }
  t.current = {};
  t.wait = {};
  t.owner.reset();
}

// A depth above zero means a Resume or Finish further up the stack still holds a task reference.
// finishedSome_ then stays set for a later pass.
void Routines::Compact() {
  if (depth_ > 0 || !finishedSome_) return;
  std::erase_if(tasks_, [](const std::unique_ptr<Task>& t) { return t->finished; });
  finishedSome_ = false;
}

Routines::Task* Routines::Find(uint64_t id) const {
  if (id == 0) return nullptr;
  // Ids grow with the position in the list: search from the back.
  for (auto it = tasks_.rbegin(); it != tasks_.rend(); ++it)
    if ((*it)->id == id) return it->get();
  return nullptr;
}

void Routines::OnPhase(Phase phase) {
  if (phase != Phase::Routines && phase != Phase::Polling && phase != Phase::EndOfFrame) return;
  const Clock& clock = world_.time();
  const int64_t frame = clock.frameCount();
  // Routines started during this pass have already run up to their first wait.
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    Task& t = *tasks_[i];
    if (t.finished || t.running) continue;
    // Polling resumes only routines waiting on polled operations (the others are checked in
    // the phases around it).
    if (phase == Phase::Polling && t.wait.kind != RoutineWait::Kind::Polled) continue;
    // Runs in EndOfFrame too, where it releases routines whose owner went away since the earlier
    // phases.
    if (t.stopRequested || !OwnerLive(t)) {
      Finish(t);
      continue;
    }
    if (phase == Phase::EndOfFrame || t.waitFrame >= frame) continue;
    const bool polled = t.wait.kind == RoutineWait::Kind::Polled;
    if (polled != (phase == Phase::Polling)) continue;
    bool due = false;
    switch (t.wait.kind) {
      case RoutineWait::Kind::NextFrame:
        due = true;
        break;
      case RoutineWait::Kind::GameSeconds:
        // With a deadline of 1.0 and the clock at 0.9999995, the slack gives 1.0000005, so the
        // wait ends now rather than a frame later.
        due = clock.timeAsDouble() + kTimeSlack >= t.deadline;
        break;
      case RoutineWait::Kind::RealSeconds:
        due = clock.realtimeSinceStartup() + kTimeSlack >= t.deadline;
        break;
      case RoutineWait::Kind::Condition:
      case RoutineWait::Kind::Polled:
        try {
          due = !t.wait.done || t.wait.done();
        } catch (...) {
          log::Error(Describe(t) +
                     " failed in its wait condition: " + ExceptionText(std::current_exception()));
          // The `continue` after this applies to the for loop, not the switch, so the ended task
          // is not resumed.
          Finish(t);
          continue;
        }
        break;
    }
    if (due) Resume(t);
  }
  Compact();
}

// Free functions ----------------------------------------------------------------------------------

namespace {
Routines* ServiceOf(Component* owner, const char* what) {
  if (!owner) {
    log::Warning(std::string(what) + ": no component");
    return nullptr;
  }
  Routines* s = owner->world().service<Routines>();
  if (!s) log::Error(std::string(what) + ": this World has no routine service");
  return s;
}
}  // namespace

RoutineHandle StartRoutine(Component* owner, Routine routine, std::string name) {
  Routines* s = ServiceOf(owner, "StartRoutine");
  return s ? s->Start(owner, std::move(routine), std::move(name)) : RoutineHandle{};
}

RoutineHandle StartRoutine(Component* owner, std::string_view operation, const Arg& arg) {
  Routines* s = ServiceOf(owner, "StartRoutine");
  return s ? s->Start(owner, operation, arg) : RoutineHandle{};
}

// The owner just picks the World; the handle alone picks the routine, whichever component it runs
// on.
bool StopRoutine(Component* owner, RoutineHandle routine) {
  Routines* s = ServiceOf(owner, "StopRoutine");
  return s && s->Stop(routine);
}

int StopRoutine(Component* owner, std::string_view name) {
  Routines* s = ServiceOf(owner, "StopRoutine");
  return s ? s->Stop(owner, name) : 0;
}

int StopAllRoutines(Component* owner) {
  Routines* s = ServiceOf(owner, "StopAllRoutines");
  return s ? s->StopAll(owner) : 0;
}

}  // namespace eng
