#pragma once
/// A small finite-state-machine kit. `Entity` is a component that owns one `FSM` and advances it
/// every frame; `State` is the base of every state. States are made on demand, one per state
/// type, and kept under the simple name of their type (without namespace), so a caller switches
/// state by naming its type:
///
///   class Idle : public fw::State { void OnEnter() override; };
///   fsm.SwitchState<Idle>();
///
/// Every switch runs the old state's OnExit, then the new state's OnEnter, with the state timer
/// already reset to 0. The machine owns its states; a state's `curFSM` is a back pointer to the
/// machine that made it and is valid while that machine lives.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace fw {

class Entity;
class FSM;

/// The simple name of a type: its name without namespaces or enclosing classes ("Idle" for
/// game::ai::Idle).
std::string SimpleTypeName(const std::type_info& type);

class State {
 public:
  virtual ~State() = default;

  /// Stores the machine the state belongs to.
  virtual void OnInit(FSM* _fsm) { curFSM = _fsm; }
  virtual void OnEnter() {}
  virtual void OnUpdate() {}
  virtual void OnExit() {}
  /// Never called by the machine: a hook for owners that tear states down themselves.
  virtual void OnDestroy() {}

  /// The machine the state belongs to (set by OnInit).
  FSM* curFSM = nullptr;
};

class FSM {
 public:
  /// An empty machine driven by `_owner` (may be nullptr).
  explicit FSM(Entity* _owner);
  virtual ~FSM() = default;
  FSM(const FSM&) = delete;
  FSM& operator=(const FSM&) = delete;

  /// A hook for derived machines; does nothing here.
  virtual void OnInit() {}

  /// Adds the frame's elapsed seconds to the state timer, then runs the current state's
  /// OnUpdate if there is one.
  void OnUpdate(float _second);

  /// Resets the state timer to 0, then sets the current state (exit old, enter new).
  virtual void SwitchState(std::shared_ptr<State> _targetState);
  /// Switches to the machine's state of type T, making it on first use.
  template <class T>
  void SwitchState() {
    SwitchState(std::shared_ptr<State>(GetState<T>()));
  }

  /// Makes, initialises and stores a new state of type TState. Throws std::invalid_argument
  /// when a state of that simple name is already stored.
  template <class TState>
  std::shared_ptr<TState> AddState();

  State* CurState() const { return _curState.get(); }
  /// Runs the current state's OnExit, stores `value`, then runs its OnEnter (when not null).
  /// Setting the same state again exits and enters it once more.
  void SetCurState(std::shared_ptr<State> value);
  float CurStateTimer() const { return curStateTimer; }
  void SetCurStateTimer(float seconds) { curStateTimer = seconds; }
  Entity* Owner() const;
  void SetOwner(Entity* value);

  /// One state per simple type name.
  std::map<std::string, std::shared_ptr<State>> States;

 private:
  FSM() : FSM(nullptr) {}

  /// The stored state of that type, made by AddState when missing. Throws std::logic_error when
  /// the name is taken by a state of another type (same simple name, other namespace).
  template <class TState>
  std::shared_ptr<TState> GetState();

  std::shared_ptr<State> _curState;
  /// Seconds spent in the current state.
  float curStateTimer = 0;
  eng::Ref<Entity> owner;
};

/// A component that owns one state machine and advances it every frame while it is active.
class Entity : public eng::Component {
  ENGINE_COMPONENT(Entity, eng::Component)

 public:
  void Awake() override;
  /// Makes a fresh machine owned by this entity. Derived entities may make their own.
  virtual void OnInit();
  void Update() override;

 protected:
  /// The owned machine, first made (owned by this entity) when unset.
  FSM* curFSM();
  void setCurFSM(std::shared_ptr<FSM> value) { fsm = std::move(value); }

  std::shared_ptr<FSM> fsm;
};

// Template members -------------------------------------------------------------------------------

template <class TState>
std::shared_ptr<TState> FSM::AddState() {
  auto state = std::make_shared<TState>();
  state->OnInit(this);
  const std::string key = SimpleTypeName(typeid(*state));
  if (!States.emplace(key, state).second)
    throw std::invalid_argument("FSM: a state named \"" + key + "\" has already been added");
  return state;
}

template <class TState>
std::shared_ptr<TState> FSM::GetState() {
  auto it = States.find(SimpleTypeName(typeid(TState)));
  if (it == States.end()) return AddState<TState>();
  auto typed = std::dynamic_pointer_cast<TState>(it->second);
  if (!typed)
    throw std::logic_error("FSM: the state named \"" + it->first + "\" is of another type");
  return typed;
}

}  // namespace fw
