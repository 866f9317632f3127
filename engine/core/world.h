#pragma once
/// The World: the one explicit context of a running game. It owns the loaded scenes, the clock,
/// the random generator, the wall clock, the asset store and the engine services, and runs the
/// frame (phases and lifecycle rules: see engine/core/object.h).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/clock.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"

namespace eng {

enum class Phase {
  Input,
  NativeMessages,
  FirstFrame,
  Update,
  Routines,
  Polling,
  Late,
  Animation,
  Tweens,
  Render,
  EndOfFrame,
};

/// An engine service driven by the frame (physics, rendering, input, routines, HTTP...). Services
/// are called in the order they were added; the World owns them and destroys them in reverse.
///
/// TEARDOWN: the scenes go first (their hooks may still use every service), then the services,
/// the last added first. A service's lookup entries (its own type and every ExposeAs entry into
/// it) are removed just before it is destroyed, so inside a service's destructor
/// `world.service<T>()` gives the services added before it (still alive) and nullptr for itself
/// and for those added after it (already gone). Registrations with another service are held as
/// `Connection`s (engine/core/connection.h), which are harmless when that service went first.
class Service {
 public:
  virtual ~Service() = default;
  /// Called for every phase of every frame (EndOfFrame: before destruction and the switch).
  virtual void OnPhase(Phase) {}
  /// Called once per fixed step, after the physics-step hooks (seconds of game time).
  virtual void OnFixedStep(float /*stepSeconds*/) {}
  /// Called after a scene switch, once the new scene's Awake/OnEnable hooks have run.
  virtual void OnSceneSwitched() {}
  /// Called last in every frame, after end-of-frame destruction and the scene switch (writes
  /// made by their hooks belong to the frame too). Not called in background frames.
  virtual void OnFrameEnd() {}
  /// Called at once when the app goes to the background (World::EnterBackground), in the order
  /// the services were added: the system may end the process from here on without a word, so
  /// what must not be lost is written now.
  virtual void OnEnterBackground() {}
  /// Called at once when the app comes back (World::EnterForeground), in the order added.
  virtual void OnEnterForeground() {}
};

struct WorldOptions {
  /// Folder holding the game's asset files.
  std::string assetsRoot = "assets";
  /// Seed of the one random generator.
  uint64_t seed = 1;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  /// The most recently made World that still exists, for the game's class-wide singletons and
  /// registries that find their scene without being handed one; nullptr when there is none.
  static World* Current();
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  /// A number no other World of the process has had. (Class-wide state that belongs to one
  /// World is kept in it: see keptState below.)
  uint64_t serial() const { return serial_; }
  /// The serial of the most recently made World, alive or not (0 before the first).
  static uint64_t LastSerial();
  /// True from the moment the World starts to end: what is asked of it then must not make
  /// anything new in it.
  bool tearingDown() const { return tearingDown_; }

  // Kept state ---------------------------------------------------------------------------------
  /// One piece of the game's class-wide state kept for this World (framework/per_world.h).
  class KeptState {
   public:
    virtual ~KeptState() = default;
  };
  /// The state kept under `key`, made by `make()` (a std::unique_ptr<KeptState>) the first time
  /// it is asked for. The World owns it: it is destroyed after the scenes and before the
  /// services, the last made first, so what it holds may still reach a service. From then on
  /// the answer is nullptr and `make` is not called.
  template <class F>
  KeptState* keptState(const void* key, F&& make) {
    if (keptGone_) return nullptr;
    if (auto it = keptIndex_.find(key); it != keptIndex_.end()) return kept_[it->second].get();
    std::unique_ptr<KeptState> made = make();
    KeptState* p = made.get();
    keptIndex_.emplace(key, kept_.size());
    kept_.push_back(std::move(made));
    return p;
  }

  Clock& time() { return clock_; }
  const Clock& time() const { return clock_; }
  Random& random() { return random_; }
  WallClock& wallClock() { return wallClock_; }
  AssetStore& assets() { return *assets_; }

  // Services -----------------------------------------------------------------------------------
  /// Makes a service, owned by the World until it ends (see TEARDOWN above). A second service of
  /// the same type takes over the lookup entry of the first.
  template <class T, class... A>
  T& AddService(A&&... args) {
    static_assert(std::is_base_of_v<Service, T>, "a service derives from eng::Service");
    auto s = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *s;
    services_.push_back(std::move(s));
    serviceIndex_[typeid(T)] = {static_cast<void*>(&ref), &ref};
    serviceCache_.clear();
    return ref;
  }
  /// The service of type T (or exposed as T), or nullptr if there is none (never added, or
  /// already destroyed during teardown).
  template <class T>
  T* service() const {
    // Keyed first by the address of the type's information, which is cheap to hash and compare
    // (the type's name, which the index hashes and compares, is not).
    const void* key = &typeid(T);
    if (auto hit = serviceCache_.find(key); hit != serviceCache_.end())
      return static_cast<T*>(hit->second);
    auto it = serviceIndex_.find(typeid(T));
    void* found = it == serviceIndex_.end() ? nullptr : it->second.pointer;
    serviceCache_.emplace(key, found);
    return static_cast<T*>(found);
  }
  /// Also registers `s`, a service of this World, under the interface type I (for services
  /// behind interfaces). The entry is removed with `s`.
  template <class I, class T>
  void ExposeAs(T& s) {
    static_assert(std::is_base_of_v<Service, T>, "only a service is exposed");
    serviceIndex_[typeid(I)] = {static_cast<void*>(static_cast<I*>(&s)), &s};
    serviceCache_.clear();
  }
  /// The services in the order they were added: the order in which the frame calls them.
  std::vector<const Service*> services() const {
    std::vector<const Service*> out;
    out.reserve(services_.size());
    for (const auto& s : services_) out.push_back(s.get());
    return out;
  }

  // Objects ------------------------------------------------------------------------------------
  /// A new active object with no components, in the current scene (or under `parent`).
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  /// Deep copy of `original` (a scene object or a template root) with components, field values
  /// and children; references inside the original point to the copies. Placed (under `parent`,
  /// keeping its local pose) before its hooks run. Returns nullptr for an absent original.
  GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
  GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);
  /// Copies the object of a component and returns the matching component of the copy.
  template <class T>
  T* Instantiate(const T* component, GameObject* parent = nullptr);
  /// A template root by resource path (loaded once, cached); nullptr with an error if missing.
  GameObject* LoadTemplate(std::string_view resourcePath);
  /// Moves the root of `obj` to the scene that is never unloaded.
  void DontDestroyOnLoad(GameObject* obj);

  // Lookups (loaded scenes: the current scene first, then the surviving scene) ----------------
  /// The first component of type T in lookup order: scenes as above, each depth first from its
  /// roots, an object's own components before its children's. Skips destroyed objects and
  /// components and, unless `includeInactive`, objects not active in the hierarchy. Registered
  /// types are found through an index of components by type, so a lookup of a type with one
  /// instance does not walk the scene.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  /// Every component of type T, in the lookup order of FindObjectOfType.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  /// First active object with the tag.
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  /// First active object of that name in any loaded scene (or by a root path "a/b").
  GameObject* Find(std::string_view nameOrPath) const;
  /// Roots of the loaded scenes in lookup order.
  std::vector<GameObject*> LoadedRoots() const;
  /// Panel hooks: awoken components whose type can ask for an immediate-mode panel (overrides
  /// `wantsGUI`), in the order of their Awake. A component joins when it wakes and leaves when it
  /// is destroyed, so the panel service visits these and never walks the scenes.
  const std::vector<Component*>& panelHooks() const { return panelHooks_; }
  int panelComponentCount() const { return static_cast<int>(panelHooks_.size()); }

  // Scenes --------------------------------------------------------------------------------------
  /// Reads the ordered scene list (resource path of a file {"scenes": [{"name", "file"}]}).
  bool LoadSceneList(std::string_view resourcePath);
  void SetSceneList(std::vector<SceneInfo> list) { sceneList_ = std::move(list); }
  int sceneCount() const { return static_cast<int>(sceneList_.size()); }
  const SceneInfo* sceneInfo(int index) const;
  int SceneIndexOf(std::string_view name) const;
  Scene& activeScene() { return *current_; }
  Scene& persistentScene() { return *persistent_; }

  /// Switch at the end of this frame (the last request of a frame wins; one made while a switch
  /// is processed runs at the end of the next frame). False for an unknown scene.
  bool LoadScene(int index);
  bool LoadScene(std::string_view name);
  /// Background load: the scene is built no earlier than the next frame (progress 0.9) and then
  /// replaces the current one at the end of that frame, unless the operation's
  /// `allowSceneActivation` holds it back until it is set again. Null for an unknown scene.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int index);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  /// Switches right away, outside any frame (start-up and tests). False (old scene kept) when
  /// the scene cannot be built.
  bool LoadSceneNow(int index);
  bool switching() const { return switching_; }

  // Frame ---------------------------------------------------------------------------------------
  /// Runs one frame whose real length is `realDeltaSeconds`.
  ///
  /// BACKGROUND: while the app is away from the screen (a phone's background, a minimised
  /// window), a frame is an idle one: it is counted (frameCount) and runs the Input phase only,
  /// so that input sources can see the return and a quit; no time passes on any of the clock's
  /// counts, and nothing else runs (no physics, hooks, routines, delayed calls, tweens,
  /// animation, native replies, loads or HTTP polling, rendering, destruction, scene switch or
  /// OnFrameEnd). What was under way resumes where it was with the first frame after the
  /// return. A frame takes its kind when it begins: the frame in which the app goes away
  /// finishes as a full frame, and the one in which it comes back as an idle one.
  void Frame(double realDeltaSeconds);
  /// The app goes to the background: every service's OnEnterBackground runs now, and the frames
  /// from the next one on are idle. Nothing when it is already away.
  void EnterBackground();
  /// The app comes back: every service's OnEnterForeground runs now, and the next frame is a
  /// full one again. Nothing when it is not away.
  void EnterForeground();
  bool inBackground() const { return background_; }
  /// Runs `count` frames of `frameSeconds` each on the virtual clock, unpaced.
  void RunFrames(int count, double frameSeconds = 1.0 / 60.0);
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  /// The phase being run, for diagnostics and services.
  std::optional<Phase> currentPhase() const { return phase_; }

  /// A text dump of every loaded object (names, active flags, poses, components), for tests and
  /// replays.
  std::string DumpState() const;

 private:
  friend class GameObject;
  friend class Component;
  friend struct SceneBuilder;
  friend class AssetStore;
  friend void Destroy(GameObject*);
  friend void Destroy(Component*);
  friend void DestroyImmediate(GameObject*);
  friend void DestroyImmediate(Component*);

  struct PendingSwitch {
    int index = -1;
    std::unique_ptr<Scene> prebuilt;
  };
  struct AsyncLoad {
    std::shared_ptr<SceneLoadOperation> op;
    std::unique_ptr<Scene> built;  // built and held back by allowSceneActivation
    bool switchRequested = false;
  };

  void RegisterLive(Component* c);
  void UnregisterLive(Component* c);
  /// Adds a component that has just been put on an object to the index by type.
  void IndexComponent(Component* c);
  void UnindexComponent(Component* c);
  /// The buckets of the index whose type is `type` or derives from it.
  const std::vector<uint16_t>& BucketsOf(const TypeInfo& type) const;
  /// True when the lookup walk over the loaded scenes would reach `c`.
  bool Findable(const Component* c, bool includeInactive) const;
  /// Components of `type` (or derived) the lookup walk would reach, counted up to `limit`;
  /// `first` is the one met first in the index (the only one when the count is 1).
  int CountFindable(const TypeInfo& type, bool includeInactive, int limit, Component*& first) const;
  void QueueStart(Component* c);
  void RunPendingStarts();
  void RunPhase(Phase p);
  void QueueDestroy(GameObject* o);
  void QueueDestroy(Component* c);
  void ForgetQueued(const void* p);
  void ProcessDestruction();
  void FreeObject(GameObject* o);
  void FreeComponent(Component* c);
  void ProcessSwitch();
  void RequestSwitch(PendingSwitch req);
  void PollAsyncLoads();
  std::unique_ptr<Scene> BuildScene(int index);
  /// Created and became-active hooks of a tree that has just joined a live scene.
  void RunCreatedHooks(GameObject* root);
  static void MarkActiveTree(GameObject* o, bool parentActive);
  static void HookTree(GameObject* o);
  void TearDownScene(Scene& s);
  /// Makes `next` the current scene: the old one goes whole, then the new one's hooks run.
  void SwitchTo(std::unique_ptr<Scene> next);
  /// Calls `hook` of every started, enabled component of an active object on the list of the
  /// hook (components whose type declares it), in the order they had their Awake; components
  /// that join the list during the loop wait for the next one.
  void RunHooks(void (Component::*hook)(), int list);
  void CompactLive();
  GameObject* Place(std::unique_ptr<GameObject> obj, GameObject* parent);
  template <class T, class F>
  void ForEachLoaded(bool includeInactive, F&& f) const;

  uint64_t serial_;
  WorldOptions options_;
  Clock clock_;
  Random random_;
  WallClock wallClock_;
  std::unique_ptr<AssetStore> assets_;
  std::vector<std::unique_ptr<Service>> services_;
  struct ServiceEntry {
    void* pointer;   // the service as the looked-up type (a base subobject for ExposeAs)
    Service* owner;  // the service the entry belongs to: its entries go before it does
  };
  std::unordered_map<std::type_index, ServiceEntry> serviceIndex_;
  // Answers of service<T>() (nullptr included) by the address of typeid(T); emptied whenever
  // the index changes.
  mutable std::unordered_map<const void*, void*> serviceCache_;

  std::vector<SceneInfo> sceneList_;
  std::unique_ptr<Scene> current_;
  std::unique_ptr<Scene> persistent_;

  // Awoken components whose type declares FixedUpdate, Update, LateUpdate, each list in the
  // order of their Awake; a removed component leaves a hole until CompactLive.
  static constexpr int kFixedList = 0, kUpdateList = 1, kLateList = 2, kHookLists = 3;
  std::vector<Component*> hookLists_[kHookLists];
  bool liveHoles_ = false;
  // Every component on an object of this World (scenes, templates, scenes being built), in
  // buckets by exact type; lookups filter by what the scene walk would reach.
  struct TypeBucket {
    const TypeInfo* type = nullptr;
    std::vector<Component*> members;
  };
  std::vector<TypeBucket> typeBuckets_;
  std::unordered_map<const TypeInfo*, uint16_t> bucketOf_;
  mutable std::unordered_map<const TypeInfo*, std::vector<uint16_t>> bucketsIsA_;
  mutable size_t bucketsIsAFor_ = 0;    // typeBuckets_.size() when bucketsIsA_ was filled
  std::vector<Component*> panelHooks_;  // few: removal searches
  std::vector<Ref<Component>> pendingStart_;
  struct Doomed {
    GameObject* object = nullptr;
    Component* component = nullptr;
  };
  std::vector<Doomed> destroyQueue_;

  std::optional<PendingSwitch> pendingSwitch_;
  std::optional<PendingSwitch> deferredSwitch_;
  std::vector<AsyncLoad> asyncLoads_;
  std::vector<std::shared_ptr<SceneLoadOperation>> pendingAsyncOps_;  // built, awaiting the switch
  bool switching_ = false;
  bool quitRequested_ = false;
  bool background_ = false;
  int64_t awaySince_ = 0;  // the frame in which the app went away
  bool tearingDown_ = false;
  std::optional<Phase> phase_;
  // Kept state in the order it was made, and where each key's is.
  std::vector<std::unique_ptr<KeptState>> kept_;
  std::unordered_map<const void*, size_t> keptIndex_;
  bool keptGone_ = false;
};

// Template members -------------------------------------------------------------------------------

template <class T, class F>
void World::ForEachLoaded(bool includeInactive, F&& f) const {
  for (const Scene* s : {current_.get(), persistent_.get()}) {
    if (!s) continue;
    for (const auto& root : s->roots())
      if (!root->VisitComponents<T>(includeInactive, f)) return;
  }
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  if constexpr (detail::OwnTypeInfo<T>) {
    Component* first = nullptr;
    const int n = CountFindable(T::StaticType(), includeInactive, 2, first);
    if (n == 0) return nullptr;
    if (n == 1) return static_cast<T*>(first);
    // Several: the walk decides which comes first.
  }
  T* found = nullptr;
  ForEachLoaded<T>(includeInactive, [&](T* t) {
    found = t;
    return false;
  });
  return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  if constexpr (detail::OwnTypeInfo<T>) {
    Component* first = nullptr;
    const int n = CountFindable(T::StaticType(), includeInactive, 2, first);
    if (n == 0) return out;
    if (n == 1) {
      out.push_back(static_cast<T*>(first));
      return out;
    }
  }
  ForEachLoaded<T>(includeInactive, [&](T* t) {
    out.push_back(t);
    return true;
  });
  return out;
}

template <class T>
T* World::Instantiate(const T* component, GameObject* parent) {
  if (!component || !component->IsAlive()) return nullptr;
  const GameObject* src = component->gameObject();
  GameObject* copy = Instantiate(src, parent);
  if (!copy) return nullptr;
  // Same position in the component list.
  const auto& comps = src->components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i].get() == component && i < copy->components().size())
      return Cast<T>(copy->components()[i].get());
  return copy->GetComponent<T>();
}

}  // namespace eng
