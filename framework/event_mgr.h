#pragma once
/// The game's publish/subscribe hub. A component registers a handler under an event id
/// when it becomes active and removes the same handler (or an equal one made again) when it
/// becomes inactive; whoever causes the happening raises the id, and every handler registered
/// under it runs at once, in registration order, on the game thread.
///
///   void SniperHolder::OnEnable() { fw::EventMgr::AddHandler(fw::EventIDEnum::Shoot, {this, &SniperHolder::Fire}); }
///   void SniperHolder::OnDisable() { fw::EventMgr::RemoveHandler(fw::EventIDEnum::Shoot, {this, &SniperHolder::Fire}); }
///   fw::EventMgr::CallEvent(fw::EventIDEnum::Shoot);
///
/// Two forms: handlers without argument, and handlers taking one typed argument
/// (`AddHandler<T>`, `CallEvent<T>`). The first registration under an id fixes its form; using
/// the other form (or another T) under that id afterwards throws std::logic_error and changes
/// nothing. A missing handler throws std::invalid_argument. A handler that throws ends that
/// dispatch and the exception reaches the caller of CallEvent.
///
/// The table belongs to the current World (framework/per_world.h): a new World starts with an
/// empty one.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "framework/event_action.h"

namespace fw {

/// Event ids; the values are fixed.
enum class EventIDEnum : int32_t {
  TransportStart = 0,
  BeforeScenarioUnLoad = 1,
  AfterScenarioUnLoad = 2,
  BeforeScenarioLoad = 3,
  AfterScenarioLoad = 4,
  InventoryOperation = 5,
  TimeYearChange = 6,
  TimeSeasonChange = 7,
  TimeMonthChange = 8,
  TimeWeekChange = 9,
  TimeDayChange = 10,
  TimeHourChange = 11,
  TimeMinuteChange = 12,
  TimeSecondChange = 13,
  TimePause = 14,
  TimeResume = 15,
  Shoot = 16,
  Scope = 17,
  UnScope = 18,
};

/// The value type of the hub's table: one list of handlers of either form.
class IEventInfo {
 public:
  virtual ~IEventInfo() = default;
};

/// The handlers of one id: `EventInfo<>` for handlers without argument, `EventInfo<T>` for
/// handlers taking one T. Made with its first handler.
template <class... Args>
class EventInfo final : public IEventInfo {
 public:
  explicit EventInfo(EventAction<Args...> first) { actions.Add(std::move(first)); }
  ActionList<Args...> actions;
};

/// All members are class-wide; an instance carries nothing.
class EventMgr {
 public:
  using Table = std::map<EventIDEnum, std::unique_ptr<IEventInfo>>;

  static void AddHandler(EventIDEnum _handlerID, const EventAction<>& _handler) {
    Add(_handlerID, _handler);
  }
  static void RemoveHandler(EventIDEnum _handlerID, const EventAction<>& _handler) {
    Remove(_handlerID, _handler);
  }
  static void CallEvent(EventIDEnum _handlerID) { Call<>(_handlerID); }

  template <class T>
  static void AddHandler(EventIDEnum _handlerID, const EventAction<T>& _handler) {
    Add(_handlerID, _handler);
  }
  template <class T>
  static void RemoveHandler(EventIDEnum _handlerID, const EventAction<T>& _handler) {
    Remove(_handlerID, _handler);
  }
  template <class T>
  static void CallEvent(EventIDEnum _handlerID, T _info) {
    Call<T>(_handlerID, std::move(_info));
  }

  /// The table of the current World (read-only, good for the current call): an entry exists
  /// for every id that ever had a handler added in it, even once its list is empty again.
  static const Table& eventHandlerDict() { return Dict(); }

 private:
  static Table& Dict();
  [[noreturn]] static void ThrowWrongForm(EventIDEnum id);

  template <class... Args>
  static EventInfo<Args...>& View(EventIDEnum id, IEventInfo& entry) {
    auto* info = dynamic_cast<EventInfo<Args...>*>(&entry);
    if (!info) ThrowWrongForm(id);
    return *info;
  }

  template <class... Args>
  static void Add(EventIDEnum id, const EventAction<Args...>& handler) {
    if (!handler) throw std::invalid_argument("要添加的事件是空的");
    Table& dict = Dict();
    if (auto it = dict.find(id); it != dict.end())
      View<Args...>(id, *it->second).actions.Add(handler);
    else
      dict.emplace(id, std::make_unique<EventInfo<Args...>>(handler));
  }

  template <class... Args>
  static void Remove(EventIDEnum id, const EventAction<Args...>& handler) {
    if (!handler) throw std::invalid_argument("要移除的事件是空的");
    Table& dict = Dict();
    auto it = dict.find(id);
    if (it == dict.end()) return;
    View<Args...>(id, *it->second).actions.Remove(handler);
  }

  template <class... Args>
  static void Call(EventIDEnum id, Args... args) {
    Table& dict = Dict();
    auto it = dict.find(id);
    if (it == dict.end()) return;
    EventInfo<Args...>& info = View<Args...>(id, *it->second);
    if (info.actions.empty()) return;
    info.actions.Invoke(args...);
  }
};

}  // namespace fw
