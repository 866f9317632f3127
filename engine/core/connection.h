#pragma once
/// Scoped connections: registrations that end with the object holding them.
///
/// A `ListenerList<T>` holds entries (listeners, passes, hit tests...) and hands out one
/// `Connection` per entry. The entry stays in the list exactly as long as its connection lives
/// and has not been disconnected: store the connection in the object whose `this` the entry
/// captures, and destroying that object unsubscribes it.
///
/// LIFETIME
/// | case                                   | what happens                                     |
/// |----------------------------------------|--------------------------------------------------|
/// | connection destroyed or Disconnect()   | the entry leaves the list (at once, or after the |
/// |                                        | call in progress if the list is being called)    |
/// | list destroyed first                   | the connection reads as not connected; its       |
/// |                                        | Disconnect and destructor do nothing             |
/// | connection moved                       | the registration moves with it; the source is    |
/// |                                        | left empty                                       |
///
/// CALLS (ForEach / Call)
/// - Entries run in the order they were added.
/// - An entry may add entries, disconnect itself or any other entry, and call the list again.
///   Entries added during a call wait for the next call; an entry disconnected during a call
///   does not run after that point (its callable is kept alive until the outermost call ends,
///   so an entry may disconnect itself and go on running).
/// - If the list itself is destroyed during a call, the call stops after the running entry.
///
/// Single-threaded: a list and its connections belong to the thread that runs the frame.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
/// The side of a list that its connections see (held weakly by them).
class ConnectionTarget {
 public:
  virtual ~ConnectionTarget() = default;
  virtual void Remove(uint64_t id) = 0;
  virtual bool Contains(uint64_t id) const = 0;
};
}  // namespace detail

/// One registration in a ListenerList. Move-only; an empty (default) connection is not
/// connected. Destroying it disconnects.
class [[nodiscard]] Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::ConnectionTarget> target, uint64_t id)
      : target_(std::move(target)), id_(id) {}
  ~Connection() { Disconnect(); }
  Connection(Connection&& other) noexcept
      : target_(std::move(other.target_)), id_(std::exchange(other.id_, 0)) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      target_ = std::move(other.target_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  /// Ends the registration; nothing happens when it has already ended or the list is gone.
  void Disconnect() {
    if (id_ == 0) return;
    // Emptied first: removing the entry may destroy what holds this connection.
    const uint64_t id = std::exchange(id_, 0);
    if (std::shared_ptr<detail::ConnectionTarget> t = std::exchange(target_, {}).lock())
      t->Remove(id);
  }
  /// True while the entry is in a list that still exists.
  bool connected() const {
    if (id_ == 0) return false;
    std::shared_ptr<detail::ConnectionTarget> t = target_.lock();
    return t && t->Contains(id_);
  }

 private:
  std::weak_ptr<detail::ConnectionTarget> target_;
  uint64_t id_ = 0;
};

/// Entries of type T, each registered through the Connection that Add returns. For callables
/// (`ListenerList<std::function<void(bool)>>`), Call runs them with arguments.
template <class T>
class ListenerList {
 public:
  ListenerList() : state_(std::make_shared<State>()) {}
  ~ListenerList() { state_->closed = true; }
  ListenerList(const ListenerList&) = delete;
  ListenerList& operator=(const ListenerList&) = delete;

  /// Appends an entry; it stays while the returned connection lives.
  Connection Add(T entry) {
    State& s = *state_;
    const uint64_t id = s.nextId++;
    (s.depth > 0 ? s.added : s.entries).push_back({id, std::move(entry), false});
    return Connection(std::weak_ptr<detail::ConnectionTarget>(state_), id);
  }

  /// Runs `f(entry)` on every connected entry, in order (see CALLS above). `f` may return
  /// bool: false stops the walk.
  template <class F>
  void ForEach(F&& f) {
    // Kept alive here in case an entry destroys the list.
    std::shared_ptr<State> keep = state_;
    State& s = *keep;
    ++s.depth;
    struct Leave {
      State& s;
      ~Leave() {
        if (--s.depth == 0) s.Settle();
      }
    } leave{s};
    const size_t n = s.entries.size();  // no entry is added to or erased from `entries` meanwhile
    for (size_t i = 0; i < n && !s.closed; ++i) {
      Entry& e = s.entries[i];
      if (e.removed) continue;
      if constexpr (std::is_same_v<std::invoke_result_t<F&, T&>, bool>) {
        if (!f(e.value)) break;
      } else {
        f(e.value);
      }
    }
  }
  template <class... A>
  void Call(const A&... args) {
    ForEach([&](T& fn) { fn(args...); });
  }

  /// Connected entries (those added during a call included).
  size_t size() const {
    size_t n = state_->added.size();
    for (const Entry& e : state_->entries) n += e.removed ? 0 : 1;
    return n;
  }
  bool empty() const { return size() == 0; }

 private:
  struct Entry {
    uint64_t id;
    T value;
    bool removed;
  };
  struct State final : detail::ConnectionTarget {
    std::vector<Entry> entries;
    std::vector<Entry> added;  // during a call: joins `entries` when the outermost call ends
    uint64_t nextId = 1;
    int depth = 0;
    bool closed = false;

    // An entry's value is destroyed only once the lists are consistent again: its destructor
    // may end other connections of this list.
    void Remove(uint64_t id) override {
      std::vector<Entry>* list = &added;
      auto it = FindIn(added, id);
      if (it == added.end()) {
        list = &entries;
        it = FindIn(entries, id);
        if (it == entries.end() || it->removed) return;
        // A running entry must outlive its own call: while the list is called it is only marked.
        if (depth > 0) {
          it->removed = true;
          return;
        }
      }
      Entry gone = std::move(*it);
      list->erase(it);
    }
    bool Contains(uint64_t id) const override {
      if (closed) return false;
      for (const Entry& e : entries)
        if (e.id == id) return !e.removed;
      for (const Entry& e : added)
        if (e.id == id) return true;
      return false;
    }
    void Settle() {
      if (added.empty() &&
          std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return e.removed; }))
        return;
      std::vector<Entry> kept, gone;
      kept.reserve(entries.size() + added.size());
      for (Entry& e : entries) (e.removed ? gone : kept).push_back(std::move(e));
      for (Entry& e : added) kept.push_back(std::move(e));
      added.clear();
      entries = std::move(kept);
    }
    static typename std::vector<Entry>::iterator FindIn(std::vector<Entry>& list, uint64_t id) {
      return std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; });
    }
  };

  std::shared_ptr<State> state_;
};

}  // namespace eng
