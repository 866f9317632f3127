/*
 * Drives state machines: each frame an Entity passes the elapsed time to its FSM, which updates
 * the current state. Switches funnel into SetCurState, which orders exit and enter, while
 * SimpleTypeName yields the keys under which the header's templates store states.
 */
#include "framework/fsm.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"

namespace fw {

std::string SimpleTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string full = (status == 0 && demangled) ? demangled : type.name();
  std::free(demangled);
  // The part after the last "::" outside template arguments.
  size_t start = 0;
  // Depth counts open template brackets, so separators inside arguments are skipped:
  // "fw::Box<game::Idle>" sets start to 4 and yields "Box<game::Idle>".
  int depth = 0;
  for (size_t i = 0; i + 1 < full.size(); ++i) {
    if (full[i] == '<')
      ++depth;
    else if (full[i] == '>')
      --depth;
    else if (depth == 0 && full[i] == ':' && full[i + 1] == ':')
      start = i + 2;
  }
  return full.substr(start);
}

// FSM --------------------------------------------------------------------------------------------

FSM::FSM(Entity* _owner) : owner(_owner) {}

void FSM::OnUpdate(float _second) {
  // Added before the state runs, so its OnUpdate sees a timer that includes this frame.
  curStateTimer += _second;
  if (_curState) _curState->OnUpdate();
}

void FSM::SwitchState(std::shared_ptr<State> _targetState) {
  // Reset first, so the old state's OnExit already reads 0, not the time it lasted.
  curStateTimer = 0;
  SetCurState(std::move(_targetState));
}

void FSM::SetCurState(std::shared_ptr<State> value) {
  // Keep the old state alive through its OnExit even if it was the last reference.
  std::shared_ptr<State> old = _curState;
  if (old) old->OnExit();
  // Stored between the two hooks: CurState() still gives the old state during OnExit and gives the
  // new one in OnEnter.
  _curState = std::move(value);
  if (_curState) _curState->OnEnter();
}

Entity* FSM::Owner() const {
  return owner.get();
}
void FSM::SetOwner(Entity* value) {
  owner = value;
}

// Entity -----------------------------------------------------------------------------------------

ENGINE_REGISTER(Entity)
void Entity::Reflect(eng::TypeBuilder<Entity>&) {}

void Entity::Awake() {
  OnInit();
}

void Entity::OnInit() {
  fsm = std::make_shared<FSM>(this);
}

void Entity::Update() {
  curFSM()->OnUpdate(world().time().deltaTime());
}

FSM* Entity::curFSM() {
  // Covers a derived OnInit that makes no machine, so Update can use the result unchecked.
  if (!fsm) fsm = std::make_shared<FSM>(this);
  return fsm.get();
}

}  // namespace fw
