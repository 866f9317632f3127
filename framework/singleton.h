#pragma once
/// Bases that give a class one shared instance, found or made on first use.
///
/// | base                          | T is            | found or made                                       | lifetime            |
/// |-------------------------------|-----------------|-----------------------------------------------------|---------------------|
/// | SingletonMono<T>              | a component     | a T in the loaded scenes, else a copy of the        | survives scene      |
/// |                               |                 | template "Singleton/<type name>", else a bare object| changes             |
/// | SingletonMonoDontDestory<T>   | a component     | a T in the loaded scenes, else a bare object        | dies with its scene |
/// | SingletonClass<T>             | a plain class   | constructed with its parameterless constructor      | its World           |
/// | SingletonSO<T>                | a data asset    | the first T under the asset folder "Data", else an  | its World           |
/// |                               |                 | empty asset made in memory                          |                     |
///
/// Declaring one:
///   class ScenarioMgr : public fw::SingletonMono<ScenarioMgr> {
///     ENGINE_COMPONENT(ScenarioMgr, fw::SingletonMono<ScenarioMgr>)
///     ...
///   };
///   ScenarioMgr::Instance()->...
///
/// `Instance()` works in the current World (eng::World::Current()); `Instance(world)` names it.
/// Each World has its own instance (framework/per_world.h), held through a weak reference: once
/// its object is destroyed it reads as absent and the next `Instance` finds or makes another.
/// A `SingletonClass<T>` lives as long as its World (the one of the time between Worlds when
/// there is none).
///
/// Nothing is made in a World that is ending (say, from an OnDestroy hook during its teardown):
/// `Instance` then returns nullptr, and logs it once per World and type ("...::Instance: the
/// World is ending, nothing is made in it").
///
/// The component bases run a duplicate check from their Awake (`CheckInstance`, overridable): a
/// second copy that turns up later (say in a newly loaded scene) destroys its own object and the
/// first one stays. A derived class that overrides Awake must call the base Awake first and stop
/// when `doomed()` is then true.
///
/// Creation runs under a re-entrant class-wide lock: making the component runs its duplicate
/// check, which reads `Instance` again while the outer read still holds the lock.

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "framework/per_world.h"

namespace fw {

namespace detail {
/// The World that class-wide instances live in when none is named; logs an error when there is
/// none.
eng::World* SingletonWorld(const char* base);
/// True when `world` is ending, so that no instance may be made in it; the first time (while
/// `logged` is false) logs a warning naming the base and the type, and sets `logged`.
bool RefusedInEndingWorld(eng::World& world, const char* base, const std::string& typeName,
                          bool& logged);
/// The name of a type for log lines ("ui::Toast").
std::string TypeName(const std::type_info& type);
template <class T>
std::string ClassName() {
  return TypeName(typeid(T));
}
}  // namespace detail

/// Logged when a component singleton has to be made as a bare object.
inline constexpr const char* kSingletonMadeBare = "Singleton===临时创建的单例===";

template <class T>
class SingletonMono : public eng::Component {
 public:
  /// The shared T of the current World; nullptr only when there is no World.
  static T* Instance() {
    eng::World* world = detail::SingletonWorld("SingletonMono");
    return world ? Instance(*world) : nullptr;
  }

  /// The shared T, found or made in `world` when there is none yet; nullptr when it would have
  /// to be made while `world` is ending.
  static T* Instance(eng::World& world) {
    eng::Ref<T>& held = SingletonMono::instance.in(world);
    if (T* t = held.get()) return t;
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    if (T* found = world.FindObjectOfType<T>()) {
      held = found;
    } else if (detail::RefusedInEndingWorld(world, "SingletonMono", T::StaticType().name,
                                            refusedLogged.in(world))) {
      return nullptr;
    } else {
      const std::string& typeName = T::StaticType().qualifiedName;
      const std::string path = "Singleton/" + typeName;
      eng::GameObject* tmpl = world.assets().Exists(path) ? world.LoadTemplate(path) : nullptr;
      if (const T* source = tmpl ? tmpl->GetComponent<T>() : nullptr) {
        held = world.Instantiate(source);
      } else {
        eng::log::Info(kSingletonMadeBare);
        held = world.CreateObject(typeName)->template AddComponent<T>();
      }
    }
    if (T* t = held.get()) world.DontDestroyOnLoad(t->gameObject());
    return held.get();
  }

 protected:
  void Awake() override { CheckInstance(); }

  /// Keeps this component as the instance (and its object across scene changes), or destroys
  /// this component's object when another instance exists.
  virtual void CheckInstance() {
    T* shared = Instance(world());
    if (shared && static_cast<eng::Component*>(shared) != this)
      eng::Destroy(gameObject());
    else
      world().DontDestroyOnLoad(gameObject());
  }

  /// The instance of each World.
  static inline PerWorld<eng::Ref<T>> instance;
  static inline std::recursive_mutex instanceLock;

 private:
  static inline PerWorld<bool> refusedLogged;
};

template <class T>
class SingletonMonoDontDestory : public eng::Component {
 public:
  /// The shared T of the current World; nullptr only when there is no World.
  static T* Instance() {
    eng::World* world = detail::SingletonWorld("SingletonMonoDontDestory");
    return world ? Instance(*world) : nullptr;
  }

  /// The shared T, found or made in `world` when there is none yet; nullptr when it would have
  /// to be made while `world` is ending. Loads no template and marks nothing to survive scene
  /// changes.
  static T* Instance(eng::World& world) {
    eng::Ref<T>& held = SingletonMonoDontDestory::instance.in(world);
    if (T* t = held.get()) return t;
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    if (T* found = world.FindObjectOfType<T>()) {
      held = found;
    } else if (detail::RefusedInEndingWorld(world, "SingletonMonoDontDestory", T::StaticType().name,
                                            refusedLogged.in(world))) {
      return nullptr;
    } else {
      eng::log::Info(kSingletonMadeBare);
      held = world.CreateObject(T::StaticType().qualifiedName)->template AddComponent<T>();
    }
    return held.get();
  }

 protected:
  void Awake() override { CheckInstance(); }

  /// Destroys this component's object when another live instance exists; otherwise this
  /// component becomes the instance.
  virtual void CheckInstance() {
    T* shared = Instance(world());
    if (shared && static_cast<eng::Component*>(shared) != this) {
      eng::Destroy(gameObject());
      return;
    }
    instance.in(world()) = static_cast<T*>(this);
  }

  /// The instance of each World.
  static inline PerWorld<eng::Ref<T>> instance;
  static inline std::recursive_mutex instanceLock;

 private:
  static inline PerWorld<bool> refusedLogged;
};

template <class T>
class SingletonClass {
 public:
  /// The one T of the current World (of the time between Worlds without one), constructed on
  /// first use; it lives as long as that World. nullptr when it would have to be made while the
  /// World is ending.
  static T* Instance() {
    std::unique_ptr<T>& held = *SingletonClass::instance;
    if (!held) {
      std::lock_guard<std::recursive_mutex> lock(instanceLock);
      eng::World* world = eng::World::Current();
      if (world && detail::RefusedInEndingWorld(*world, "SingletonClass", detail::ClassName<T>(),
                                                *refusedLogged))
        return nullptr;
      if (!held) held = std::make_unique<T>();
    }
    return held.get();
  }

 protected:
  static inline PerWorld<std::unique_ptr<T>> instance;
  static inline std::recursive_mutex instanceLock;

 private:
  static inline PerWorld<bool> refusedLogged;
};

/// Logged when the first of the data assets under "Data" is taken.
inline constexpr const char* kSingletonAssetFound = "找到的第一个";
/// Logged (error) when there is none and an empty asset is made in memory.
inline constexpr const char* kSingletonAssetMade = "临时创建的单例";

template <class T>
class SingletonSO : public eng::DataAsset {
 public:
  /// The shared T of the current World; nullptr only when there is no World.
  static T* Instance() {
    eng::World* world = detail::SingletonWorld("SingletonSO");
    return world ? Instance(*world) : nullptr;
  }

  /// The first T found under the asset folder "Data" of `world`, or an empty one made in memory
  /// (kept by the World's asset store, saved nowhere); nullptr when `world` is ending.
  static T* Instance(eng::World& world) {
    eng::Ref<T>& held = SingletonSO::instance.in(world);
    if (T* t = held.get()) return t;
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    if (detail::RefusedInEndingWorld(world, "SingletonSO", T::StaticType().name,
                                     refusedLogged.in(world)))
      return nullptr;
    std::vector<T*> found = world.assets().LoadAll<T>("Data");
    if (!found.empty()) {
      eng::log::Info(kSingletonAssetFound);
      held = found.front();
    } else {
      eng::log::Error(kSingletonAssetMade);
      held = static_cast<T*>(world.assets().Adopt(std::make_unique<T>()));
    }
    return held.get();
  }

 protected:
  /// The instance of each World.
  static inline PerWorld<eng::Ref<T>> instance;
  static inline std::recursive_mutex instanceLock;

 private:
  static inline PerWorld<bool> refusedLogged;
};

/// An abstract data asset that takes records: a list of maps from field name to a value of any
/// type, and a flag.
class AScriptableObject : public eng::DataAsset {
  ENGINE_DATA_ASSET(AScriptableObject, eng::DataAsset)

 public:
  using Record = std::map<std::string, std::any>;
  virtual void AddData(std::vector<Record> _data, bool _result) = 0;
};

}  // namespace fw
