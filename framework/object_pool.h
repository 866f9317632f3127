#pragma once
/// Object pools: reusable objects handed out instead of made and destroyed over and over.
///
/// `BaseObjectPool<T>` keeps the bookkeeping: the idle list, the in-use list, a capacity, the
/// count of objects made through the normal path, five events and an overflow policy chosen per
/// request. Derived pools say how an object is made, activated, deactivated and destroyed:
/// `GameObjectPool` pools whole scene objects copied from a template object (with a class-wide
/// registry of pools by template name), `ComponentPool<T>` pools components of one type (one
/// pool per type).
///
/// An object is not yet made, in use (on `acquiredQueue`, active) or idle (on
/// `waitAcquireQueue`, inactive). The lists hold weak references: an object destroyed from
/// outside reads as absent there and is replaced when the pool comes to it. Creation through the
/// normal path stops for good once `createdCount` reaches `Capacity`, also after `Clear`.
///
/// Pools are plain objects used on the game thread. Objects are made in the World of the
/// template, or in the current World (eng::World::Current()) when there is no template. The
/// registered pools (`GameObjectPool::CreatePool`, `ComponentPool<T>::pool`) belong to the
/// current World and end with it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "framework/event_action.h"
#include "framework/per_world.h"

namespace fw {

/// What a full pool with nothing idle hands out.
enum class AcquireTypeWhenOverflow : int32_t {
  /// Take back the in-use object that has been out longest and hand it out again.
  AcquirePrev = 0,
  /// Hand out nothing.
  AcquireNull = 1,
};

namespace detail {
/// The World a pool without template makes its objects in; logs an error when there is none.
eng::World* PoolWorld();
}  // namespace detail

inline constexpr const char* kPoolFullNothingInUse = "当前池子内对象数量大于最大容量 -- 创建失败";
inline constexpr const char* kPoolTakeBackMissing = "要取出的物体为空 --- 创建";
inline constexpr const char* kPoolTakeBackOldest =
    "当前池子内对象数量大于最大容量 -- 取最先进入的物体";
inline constexpr const char* kPoolNoTemplate = "当前预制体为空 - 生成临时物体";

template <class T>
class BaseObjectPool {
 public:
  explicit BaseObjectPool(int32_t _capacity) : Capacity(_capacity) {}
  virtual ~BaseObjectPool() = default;
  BaseObjectPool(const BaseObjectPool&) = delete;
  BaseObjectPool& operator=(const BaseObjectPool&) = delete;

  /// The idle objects, oldest first; the next acquisition takes the first.
  std::vector<eng::Ref<T>> waitAcquireQueue;
  /// The objects in use, in the order they were handed out (the first has been out longest).
  std::vector<eng::Ref<T>> acquiredQueue;

  /// Raised with each object made (normal path or replacement).
  ActionList<T*> OnCreate;
  /// Raised with each object handed out.
  ActionList<T*> OnAcquire;
  /// Raised with each object put back (also one taken back from its holder when full).
  ActionList<T*> OnRelease;
  /// Raised with each object forgotten by Remove.
  ActionList<T*> OnRemove;
  /// Declared for subscribers; no operation of the pool raises it.
  ActionList<T*> OnDestroy;

  /// How many objects the pool may make through its normal path.
  int32_t Capacity;
  /// How many objects the normal path has made; never lowered (not by Remove, not by Clear).
  int32_t createdCount = 0;

  /// The number of idle objects.
  int32_t CurrentCount() const { return static_cast<int32_t>(waitAcquireQueue.size()); }

  /// A hook for derived pools; does nothing here.
  virtual void Create() {}

  /// An idle object, else a new one placed under `_parent` while the capacity allows, else what
  /// the policy says. nullptr when nothing is handed out.
  T* Acquire(eng::GameObject* _parent, AcquireTypeWhenOverflow _acquireType);
  T* Acquire(AcquireTypeWhenOverflow _acquireType) { return Acquire(nullptr, _acquireType); }

  /// Deactivates the object and puts it on the idle list. The pool does not check that it came
  /// from this pool or is not idle already: release an object once per acquisition.
  void Release(T* _releaseObj);
  /// Forgets the object in both lists; it is neither deactivated nor destroyed.
  void Remove(T* _obj);
  /// Destroys what the pool holds (see the derived pool).
  void Clear() { DestroyHandle(); }

 protected:
  virtual T* CreateHandle() = 0;
  virtual T* CreateHandle(eng::GameObject* _parent) = 0;
  virtual T* AcquireHandle(T* _acquireObj) = 0;
  virtual void ReleaseHandle(T* _releaseObj) = 0;
  virtual void DestroyHandle() = 0;

 private:
  /// A fresh object for an absent entry (no parent), announced with OnCreate.
  T* Replace() {
    T* made = CreateHandle();
    OnCreate.Invoke(made);
    return made;
  }
  static void EraseFirst(std::vector<eng::Ref<T>>& list, const eng::Ref<T>& ref) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (*it == ref) {
        list.erase(it);
        return;
      }
  }
};

/// Pools whole scene objects copied from a template object.
class GameObjectPool : public BaseObjectPool<eng::GameObject> {
 public:
  GameObjectPool() : BaseObjectPool(10) {}

  /// The template object (may be absent: empty objects are made instead).
  eng::Ref<eng::GameObject> template_;

  /// The pool registered under the template's name ("GameObject - 0" without a template), made
  /// when missing; its template and capacity become the arguments.
  static GameObjectPool* CreatePool(eng::GameObject* _template, int32_t _capacity);

  /// The registry of pools by template name, one for each World (framework/per_world.h): it
  /// owns the pools, which end with their World.
  static PerWorld<std::map<std::string, std::unique_ptr<GameObjectPool>>> allPool;
  /// Part of the registry key of pools without a template; nothing changes it.
  static int32_t poolCount;

 protected:
  eng::GameObject* CreateHandle() override { return CreateHandle(nullptr); }
  /// A copy of the template under `_parent` (keeping the template's local placement; at the
  /// scene root without a parent), or a new empty object there without a template.
  eng::GameObject* CreateHandle(eng::GameObject* _parent) override;
  eng::GameObject* AcquireHandle(eng::GameObject* obj) override;
  void ReleaseHandle(eng::GameObject* obj) override;
  /// Destroys every idle object, then every object in use, and empties both lists.
  void DestroyHandle() override;
};

/// Pools components of type T; there is exactly one pool per type. The objects it makes survive
/// scene changes.
template <class T>
class ComponentPool : public BaseObjectPool<T> {
 public:
  ComponentPool() : BaseObjectPool<T>(10) {}

  /// The template component (may be absent: a new object with a new T is made instead).
  eng::Ref<T> template_;

  /// The one pool of this type, now with `_template` and `_capacity`.
  static ComponentPool* CreatePool(T* _template, int32_t _capacity) {
    ComponentPool& p = pool();
    p.template_ = _template;
    p.Capacity = _capacity;
    return &p;
  }
  /// The one pool of this type in the current World, made when first used there; it ends with
  /// its World.
  static ComponentPool& pool() {
    static PerWorld<ComponentPool> pools;
    return *pools;
  }

 protected:
  T* CreateHandle() override { return CreateHandle(nullptr); }
  /// A copy of the template component (with its object) under `_parent`, or, without a
  /// template, a new object (not placed under `_parent`) with a new T.
  T* CreateHandle(eng::GameObject* _parent) override {
    T* made = nullptr;
    eng::World* world = nullptr;
    if (T* tmpl = template_.get()) {
      world = &tmpl->world();
      made = world->Instantiate(static_cast<const T*>(tmpl), _parent);
    } else {
      eng::log::Info(kPoolNoTemplate);
      world = detail::PoolWorld();
      if (!world) return nullptr;
      made = world->CreateObject("New Game Object")->template AddComponent<T>();
    }
    if (made) world->DontDestroyOnLoad(made->gameObject());
    return made;
  }
  T* AcquireHandle(T* obj) override {
    if (obj && obj->IsAlive()) obj->gameObject()->SetActive(true);
    return obj;
  }
  void ReleaseHandle(T* obj) override {
    if (obj && obj->IsAlive()) obj->gameObject()->SetActive(false);
  }
  /// Destroys every component of both lists (their objects stay) and empties the idle list; the
  /// in-use entries stay and read as absent from then on.
  void DestroyHandle() override {
    for (auto& ref : this->waitAcquireQueue) eng::Destroy(ref.get());
    for (auto& ref : this->acquiredQueue) eng::Destroy(ref.get());
    this->waitAcquireQueue.clear();
  }
};

// Template members -------------------------------------------------------------------------------

template <class T>
T* BaseObjectPool<T>::Acquire(eng::GameObject* _parent, AcquireTypeWhenOverflow _acquireType) {
  T* obj = nullptr;
  if (!waitAcquireQueue.empty()) {
    obj = waitAcquireQueue.front().get();
    waitAcquireQueue.erase(waitAcquireQueue.begin());
    if (!obj) obj = Replace();
  } else if (createdCount < Capacity) {
    obj = CreateHandle(_parent);
    OnCreate.Invoke(obj);
    ++createdCount;
  } else {
    if (acquiredQueue.empty()) {
      eng::log::Info(kPoolFullNothingInUse);
      return nullptr;
    }
    if (_acquireType == AcquireTypeWhenOverflow::AcquireNull) return nullptr;
    obj = acquiredQueue.front().get();
    acquiredQueue.erase(acquiredQueue.begin());
    if (!obj) {
      eng::log::Info(kPoolTakeBackMissing);
      obj = Replace();
    }
    ReleaseHandle(obj);
    OnRelease.Invoke(obj);
    acquiredQueue.emplace_back(obj);
    AcquireHandle(obj);
    OnAcquire.Invoke(obj);
    eng::log::Info(kPoolTakeBackOldest);
    return obj;
  }
  acquiredQueue.emplace_back(obj);
  AcquireHandle(obj);
  OnAcquire.Invoke(obj);
  return obj;
}

template <class T>
void BaseObjectPool<T>::Release(T* _releaseObj) {
  ReleaseHandle(_releaseObj);
  const eng::Ref<T> ref(_releaseObj);
  waitAcquireQueue.push_back(ref);
  EraseFirst(acquiredQueue, ref);
  OnRelease.Invoke(_releaseObj);
}

template <class T>
void BaseObjectPool<T>::Remove(T* _obj) {
  const eng::Ref<T> ref(_obj);
  EraseFirst(waitAcquireQueue, ref);
  EraseFirst(acquiredQueue, ref);
  OnRemove.Invoke(_obj);
}

}  // namespace fw
