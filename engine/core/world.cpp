/*
 * Keeps the objects of a running game in two scenes, one replaced on a scene load and one that
 * outlives it, and drives them frame by frame. Frame() runs the phases in a fixed order; in each,
 * the world does its own work (starts, hooks, async polling) before the services are called.
 * Destruction and scene switches requested during a frame are queued and carried out at its end,
 * destruction first. Components are held in hook lists that tell RunHooks whom to call, and in
 * per-type buckets that answer lookups. Hooks may create, destroy or deactivate almost anything,
 * so the loops here go by index, by Ref or over snapshots.
 */
#include "engine/core/world.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/assert.h"
#include "engine/core/cloner.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_builder.h"

namespace eng {

Scene::~Scene() = default;

namespace {
// Worlds in the order they were made; Current() is the last one still alive.
std::vector<World*>& LiveWorlds() {
  static std::vector<World*> worlds;
  return worlds;
}
}  // namespace

// Worlds may overlap: when the newest one goes, the one made before it becomes current again. Null
// when no world is alive.
World* World::Current() {
  return LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

namespace {
uint64_t& LastMadeSerial() {
  static uint64_t last = 0;
  return last;
}
// Serials start at 1, so LastSerial() reads 0 until a first world has been made.
uint64_t NextSerial() {
  return ++LastMadeSerial();
}
}  // namespace

uint64_t World::LastSerial() {
  return LastMadeSerial();
}

World::World(WorldOptions options)
    : serial_(NextSerial()),
      options_(std::move(options)),
      random_(options_.seed),
      assets_(std::make_unique<AssetStore>(*this, options_.assetsRoot)),
      current_(std::make_unique<Scene>("", -1)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
  // Both scenes are live from the start, and current_ stays non-null until the destructor, so
  // Place can put root objects there without a check.
  current_->live_ = true;
  persistent_->live_ = true;
  LiveWorlds().push_back(this);
}

World::~World() {
  tearingDown_ = true;
  // Scene objects first (their hooks may still use services), then templates and data, then
  // the services in reverse order of addition.
  if (current_) TearDownScene(*current_);
  if (persistent_) TearDownScene(*persistent_);
  current_.reset();
  persistent_.reset();
  destroyQueue_.clear();
  pendingStart_.clear();
  // A scene already built for an async load or a pending switch has not gone live; it is freed
  // here without destroy hooks, before the assets.
  asyncLoads_.clear();
  pendingSwitch_.reset();
  deferredSwitch_.reset();
  assets_.reset();
  // Kept state may hold what a service made (an advert object, say): it goes while the
  // services are still there. Asked for again from here on, it reads as absent.
  keptGone_ = true;
  // Last made goes first. Each state leaves the list before its destructor runs, so the list holds
  // no half-destroyed entry.
  while (!kept_.empty()) {
    std::unique_ptr<KeptState> last = std::move(kept_.back());
    kept_.pop_back();
    last.reset();
  }
  keptIndex_.clear();
  while (!services_.empty()) {
    // Out of the list and out of every lookup before its destructor runs: what it looks up
    // there is alive or absent, never half-destroyed.
    std::unique_ptr<Service> last = std::move(services_.back());
    services_.pop_back();
    // One service can be found under several keys, so every index entry that it owns is removed,
    // not just the first.
    std::erase_if(serviceIndex_,
                  [&](const auto& entry) { return entry.second.owner == last.get(); });
    serviceCache_.clear();
    last.reset();
  }
  // Removed by value, since worlds need not be destroyed in the reverse of the order they were
  // made.
  std::erase(LiveWorlds(), this);
}

// Objects --------------------------------------------------------------------------------------

GameObject* World::Place(std::unique_ptr<GameObject> obj, GameObject* parent) {
  // The raw pointer is taken before `obj` is moved into the owning list. A doomed parent counts as
  // no parent: the object becomes a root of the current scene instead of being freed with that
  // parent.
  GameObject* p = obj.get();
  if (parent && !parent->doomed()) {
    p->parent_ = parent;
    p->transform_.InvalidateWorld();  // its matrix was relative to no parent
    p->SetSceneRecursive(parent->scene_);
    parent->children_.push_back(std::move(obj));
  } else {
    p->parent_ = nullptr;
    p->SetSceneRecursive(current_.get());
    current_->roots_.push_back(std::move(obj));
  }
  return p;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  GameObject* p = Place(std::make_unique<GameObject>(this, std::move(name)), parent);
  // Runs after Place, so ParentActive() and Live() are asked of an object that already has its
  // parent and scene.
  p->UpdateActiveInHierarchy(p->ParentActive(), p->Live());
  return p;
}

// Returns null for a null or doomed original. The copy's name gains a suffix each time: "Gun"
// gives "Gun(Clone)", and a copy of that gives "Gun(Clone)(Clone)".
GameObject* World::Instantiate(const GameObject* original, GameObject* parent) {
  if (!original || original->doomed()) return nullptr;
  std::unique_ptr<GameObject> copy = Cloner::Clone(*this, *original, false);
  copy->SetName(original->name() + "(Clone)");
  const bool fromScene = !original->isTemplate();
  const Vec3 wp = original->transform().position();
  const Quat wr = original->transform().rotation();
  GameObject* p = Place(std::move(copy), parent);
  // A copy made without a parent takes the original's world pose, because the original's local
  // pose may be relative to a parent the copy lacks. With an unrotated, unscaled parent at (5, 0,
  // 0) and a local position of (1, 0, 0), the copy stands at (6, 0, 0). Copies of templates, and
  // copies given a parent, skip this.
  if (!parent && fromScene) p->transform().SetPositionAndRotation(wp, wr);
  RunCreatedHooks(p);
  return p;
}

GameObject* World::Instantiate(const GameObject* original, const Vec3& position,
                               const Quat& rotation, GameObject* parent) {
  if (!original || original->doomed()) return nullptr;
  std::unique_ptr<GameObject> copy = Cloner::Clone(*this, *original, false);
  copy->SetName(original->name() + "(Clone)");
  GameObject* p = Place(std::move(copy), parent);
  // The pose is set before the hooks run, so a component activated below already finds the object
  // in its final place.
  p->transform().SetPositionAndRotation(position, rotation);
  RunCreatedHooks(p);
  return p;
}

GameObject* World::LoadTemplate(std::string_view resourcePath) {
  return assets_->LoadTemplate(resourcePath);
}

// Moves the whole tree: given a child, it is the child's root that changes scene, with everything
// under it. Null, doomed and template objects are ignored, and a root that is already persistent
// stays where it is.
void World::DontDestroyOnLoad(GameObject* obj) {
  if (!obj || obj->doomed() || obj->isTemplate()) return;
  GameObject* root = obj->root();
  if (root->scene_ == persistent_.get()) return;
  Scene* from = root->scene_;
  if (!from) return;
  for (auto it = from->roots_.begin(); it != from->roots_.end(); ++it)
    if (it->get() == root) {
      // Ownership is taken out before the erase, which would otherwise free the object. No hooks
      // run for the move.
      std::unique_ptr<GameObject> owned = std::move(*it);
      from->roots_.erase(it);
      owned->SetSceneRecursive(persistent_.get());
      persistent_->roots_.push_back(std::move(owned));
      return;
    }
}

// Lookups --------------------------------------------------------------------------------------

std::vector<GameObject*> World::LoadedRoots() const {
  // A snapshot, so callers can go on looping while roots are added to the scenes. Roots of the
  // current scene come before persistent ones, which decides who wins when a lookup has several
  // matches.
  std::vector<GameObject*> out;
  for (const Scene* s : {current_.get(), persistent_.get()})
    for (const auto& r : s->roots())
      if (!r->doomed()) out.push_back(r.get());
  return out;
}

namespace {
template <class F>
bool WalkActive(GameObject* o, F&& f) {
  // Depth first, parent before children. A doomed or inactive object hides its whole subtree, but
  // returns true so that the walk goes on with its siblings; false means `f` asked to stop, and
  // ends the walk at every level.
  if (o->doomed() || !o->activeInHierarchy()) return true;
  if (!f(o)) return false;
  for (int i = 0; i < o->childCount(); ++i)
    if (!WalkActive(o->GetChild(i), f)) return false;
  return true;
}
}  // namespace

GameObject* World::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  for (GameObject* r : LoadedRoots())
    if (!WalkActive(r, [&](GameObject* o) {
          if (o->CompareTag(tag)) found = o;
          return !found;
        }))
      break;
  return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (GameObject* r : LoadedRoots())
    WalkActive(r, [&](GameObject* o) {
      if (o->CompareTag(tag)) out.push_back(o);
      return true;
    });
  return out;
}

// Without a slash, finds the first active object of that name at any depth. With one, the first
// part must name a root and the rest is looked up below it: "Canvas/Panel/Button" asks root
// "Canvas" for "Panel/Button". If several roots share the name, each is tried until one has an
// active match. A leading slash makes the root name empty, so "/Canvas" does not find "Canvas".
GameObject* World::Find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (GameObject* r : LoadedRoots())
      if (r->name() == rootName && r->activeInHierarchy())
        if (GameObject* g = r->Find(nameOrPath.substr(slash + 1)); g && g->activeInHierarchy())
          return g;
    return nullptr;
  }
  GameObject* found = nullptr;
  for (GameObject* r : LoadedRoots())
    if (!WalkActive(r, [&](GameObject* o) {
          if (o->name() == nameOrPath) found = o;
          return !found;
        }))
      break;
  return found;
}

// Scenes ---------------------------------------------------------------------------------------

bool World::LoadSceneList(std::string_view resourcePath) {
  Json j;
  std::string error;
  if (!assets_->ReadJson(resourcePath, j, error)) {
    log::Error(error);
    return false;
  }
  const std::string file(resourcePath);
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    log::Error(file + ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
    return false;
  }
  // Filled aside and moved into sceneList_ at the end, so a bad file leaves the previous list in
  // use. An entry's position in the file becomes its scene index.
  std::vector<SceneInfo> list;
  for (const auto& e : j["scenes"]) {
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
        !e["file"].is_string()) {
      // Every earlier entry has been pushed by now, so the list size is the index of the bad one:
      // a faulty third entry is reported as scene 2.
      log::Error(file + ": scene " + std::to_string(list.size()) +
                 " needs \"name\" and \"file\" texts");
      return false;
    }
    list.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
  }
  sceneList_ = std::move(list);
  return true;
}

// The pointer goes into sceneList_, so it must not be kept across a LoadSceneList call. Null for
// any index outside the list, which is how the load functions check their argument.
const SceneInfo* World::sceneInfo(int index) const {
  if (index < 0 || index >= sceneCount()) return nullptr;
  return &sceneList_[static_cast<size_t>(index)];
}

// The match is exact, and the first of two scenes with the same name wins. Returns -1 if there is
// none.
int World::SceneIndexOf(std::string_view name) const {
  for (size_t i = 0; i < sceneList_.size(); ++i)
    if (sceneList_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Sets flags without running any hook, and visits inactive branches too so that their descendants
// are marked inactive. Callers run it over the whole tree before HookTree, so the first hook
// already sees the final state of every object.
void World::MarkActiveTree(GameObject* o, bool parentActive) {
  o->activeInHierarchy_ = parentActive && o->activeSelf_ && !o->doomed_;
  for (auto& c : o->children_) MarkActiveTree(c.get(), o->activeInHierarchy_);
}

void World::HookTree(GameObject* o) {
  // Each object's state is checked again right before its hooks: an earlier hook may have
  // deactivated or destroyed it.
  if (o->doomed_ || !o->activeInHierarchy_) return;
  // Refs to a snapshot: a hook may add or remove components, which would upset a loop over the
  // list itself, and a Ref to a destroyed component reads as null.
  std::vector<Ref<Component>> comps;
  comps.reserve(o->components_.size());
  for (auto& c : o->components_) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    if (o->doomed_ || !o->activeInHierarchy_) return;
    if (Component* c = ref.get()) c->Activate();
  }
  // Taken after this object's own hooks, so children that they added are walked as well.
  std::vector<Ref<GameObject>> kids;
  kids.reserve(o->children_.size());
  for (auto& c : o->children_) kids.emplace_back(c.get());
  for (auto& ref : kids) {
    if (o->doomed_ || !o->activeInHierarchy_) return;
    // A child that an earlier hook moved to another parent is skipped, as it no longer belongs to
    // this walk.
    if (GameObject* k = ref.get(); k && k->parent_ == o) HookTree(k);
  }
}

void World::RunCreatedHooks(GameObject* root) {
  // A tree that is not live yet gets no hooks here; for a scene under construction, SwitchTo runs
  // them once it takes over.
  if (!root->Live()) return;
  MarkActiveTree(root, root->ParentActive());
  HookTree(root);
}

// Each slot holds one request, so a later one replaces an earlier one. A request made by the hooks
// of a running switch goes into its own slot and is passed on when that switch is over.
void World::RequestSwitch(PendingSwitch req) {
  if (switching_)
    deferredSwitch_ = std::move(req);
  else
    pendingSwitch_ = std::move(req);
}

// True means the request was accepted, not that the scene has loaded: the file is read at the end
// of the frame by ProcessSwitch, and a failure there is logged while the current scene stays.
bool World::LoadScene(int index) {
  if (!sceneInfo(index)) {
    log::Error("LoadScene: no scene with index " + std::to_string(index));
    return false;
  }
  RequestSwitch({index, nullptr});
  return true;
}

bool World::LoadScene(std::string_view name) {
  int index = SceneIndexOf(name);
  if (index < 0) {
    log::Error("LoadScene: no scene named \"" + std::string(name) + "\"");
    return false;
  }
  return LoadScene(index);
}

// Loads nothing yet; PollAsyncLoads does the work in a later frame and reports through the
// returned operation, which the caller shares. Null if there is no such scene.
std::shared_ptr<SceneLoadOperation> World::LoadSceneAsync(int index) {
  if (!sceneInfo(index)) {
    log::Error("LoadSceneAsync: no scene with index " + std::to_string(index));
    return nullptr;
  }
  auto op = std::make_shared<SceneLoadOperation>();
  op->sceneIndex = index;
  op->requestFrame = clock_.frameCount();
  asyncLoads_.push_back({op, nullptr});
  return op;
}

std::shared_ptr<SceneLoadOperation> World::LoadSceneAsync(std::string_view name) {
  int index = SceneIndexOf(name);
  if (index < 0) {
    log::Error("LoadSceneAsync: no scene named \"" + std::string(name) + "\"");
    return nullptr;
  }
  return LoadSceneAsync(index);
}

// The result is not live and no hooks have run, so it can wait beside the current scene or be
// dropped. Null after a failure, which has been logged by then.
std::unique_ptr<Scene> World::BuildScene(int index) {
  const SceneInfo* info = sceneInfo(index);
  if (!info) return nullptr;
  auto scene = std::make_unique<Scene>(info->name, index);
  std::string error;
  if (!SceneBuilder::BuildScene(*this, info->file, *scene, error)) {
    log::Error(error);
    return nullptr;
  }
  return scene;
}

void World::PollAsyncLoads() {
  for (auto& load : asyncLoads_) {
    SceneLoadOperation& op = *load.op;
    // The frame test holds a request back for at least one frame: made in frame 10, it is passed
    // over by that frame's poll and built in frame 11.
    if (op.isDone || load.switchRequested || op.requestFrame >= clock_.frameCount()) continue;
    if (!load.built) {
      // The whole file is built within this one call, so progress jumps from its starting value to
      // 0.9. It stays there, with the built scene held in `load`, until allowSceneActivation is
      // set.
      load.built = BuildScene(op.sceneIndex);
      if (!load.built) {
        op.failed = true;
        op.isDone = true;
        op.progress = 1.0f;
        continue;
      }
      op.progress = 0.9f;
    }
    if (!op.allowSceneActivation) continue;
    // The built scene replaces the current one at the end of this frame.
    RequestSwitch({op.sceneIndex, std::move(load.built)});
    load.built = nullptr;
    load.switchRequested = true;
    // The entry is erased from asyncLoads_ just below, so the operation is kept here for SwitchTo
    // or ProcessSwitch to finish.
    pendingAsyncOps_.push_back(load.op);
  }
  std::erase_if(asyncLoads_, [](const AsyncLoad& l) { return l.op->isDone || l.switchRequested; });
}

void World::TearDownScene(Scene& s) {
  const bool wasLive = s.live_;
  // Objects created by the hooks below land in this scene too; go again until none are left.
  for (int pass = 0; pass < 8 && !s.roots_.empty(); ++pass) {
    const size_t n = s.roots_.size();
    // All roots are doomed before the first hook runs, so the hooks cannot find them through
    // LoadedRoots or attach new objects to them through Place.
    for (size_t i = 0; i < n; ++i) s.roots_[i]->Doom();
    if (wasLive)
      for (size_t i = 0; i < n && i < s.roots_.size(); ++i) s.roots_[i]->RunDestroyHooks();
    // Free the ones hooked in this pass.
    std::vector<std::unique_ptr<GameObject>> gone(
        std::make_move_iterator(s.roots_.begin()),
        std::make_move_iterator(s.roots_.begin() +
                                static_cast<std::ptrdiff_t>(std::min(n, s.roots_.size()))));
    // Objects made by the hooks sit behind the first `n` roots, so they survive this erase and are
    // handled by the next pass. The doomed ones leave the list before `gone` frees them, so no
    // destructor meets a half-freed root there.
    s.roots_.erase(s.roots_.begin(), s.roots_.begin() + static_cast<std::ptrdiff_t>(gone.size()));
    gone.clear();
  }
  // Whatever is left after eight passes, such as the objects of a hook that makes a new one each
  // time, is freed without its destroy hooks. This bound is what ends the loop.
  s.roots_.clear();
  s.live_ = false;
}

// The persistent scene and its objects are not touched. `next` must not be null, and switching_
// stays set through all hooks and service calls, so that a load requested by them is deferred
// rather than nested.
void World::SwitchTo(std::unique_ptr<Scene> next) {
  switching_ = true;
  // Phase one: the old scene goes whole (hooks, then memory).
  TearDownScene(*current_);
  current_ = std::move(next);
  // Drops the empty slots that the old scene's components left in the hook lists before the new
  // ones are added.
  CompactLive();
  // Phase two: the new scene is live; its created hooks run depth first over its roots.
  current_->live_ = true;
  std::vector<Ref<GameObject>> roots;
  for (auto& r : current_->roots_) roots.emplace_back(r.get());
  // Every object of the new scene is active (and visible to lookups) before the first hook.
  for (auto& ref : roots) MarkActiveTree(ref.get(), true);
  for (auto& ref : roots)
    if (GameObject* r = ref.get()) HookTree(r);
  for (auto& s : services_) s->OnSceneSwitched();
  switching_ = false;
  // Operations are marked done after the created hooks and the services have run, so whoever waits
  // on one finds the new scene set up.
  for (auto& op : pendingAsyncOps_) {
    op->progress = 1.0f;
    op->isDone = true;
  }
  pendingAsyncOps_.clear();
  // A request made while switching runs at the end of the next frame.
  if (deferredSwitch_) {
    pendingSwitch_ = std::move(deferredSwitch_);
    // Moving from an optional leaves it holding a value, so without this reset the next switch
    // would take the emptied request for a new one.
    deferredSwitch_.reset();
  }
}

void World::ProcessSwitch() {
  if (!pendingSwitch_) return;
  PendingSwitch req = std::move(*pendingSwitch_);
  // Cleared before the switch, not after: SwitchTo may store a deferred request in pendingSwitch_,
  // and a later reset would lose it.
  pendingSwitch_.reset();
  // An async load brings its scene along; a plain request is built now, while the old scene is
  // still whole, so a failed build changes nothing.
  std::unique_ptr<Scene> next = req.prebuilt ? std::move(req.prebuilt) : BuildScene(req.index);
  if (!next) {
    // These operations have already left asyncLoads_, so if they were not finished here their
    // callers would wait forever.
    for (auto& op : pendingAsyncOps_) {
      op->failed = true;
      op->isDone = true;
    }
    pendingAsyncOps_.clear();
    return;
  }
  SwitchTo(std::move(next));
}

// Outside a phase the switch is complete on return, created hooks included. With a phase set,
// tearing down the scene would free objects whose hooks may be on the call stack, so it becomes an
// ordinary request.
bool World::LoadSceneNow(int index) {
  if (phase_) {
    log::Warning("LoadSceneNow called inside a frame; switching at the end of the frame");
    return LoadScene(index);
  }
  if (!sceneInfo(index)) {
    log::Error("LoadScene: no scene with index " + std::to_string(index));
    return false;
  }
  std::unique_ptr<Scene> next = BuildScene(index);
  if (!next) return false;
  SwitchTo(std::move(next));
  return true;
}

// Components bookkeeping -------------------------------------------------------------------------

namespace {
// Entry k is the hook bit for hookLists_[k], so the order must match the list numbers passed to
// RunHooks.
constexpr uint8_t kListHook[] = {TypeInfo::kFixedUpdate, TypeInfo::kUpdate, TypeInfo::kLateUpdate};
}  // namespace

void World::RegisterLive(Component* c) {
  c->live_ = true;
  c->hooks_ = c->typeInfo().hooks;
  if (c->hooks_ & TypeInfo::kGUI) panelHooks_.push_back(c);
  for (int k = 0; k < kHookLists; ++k) {
    if (!(c->hooks_ & kListHook[k])) continue;
    // The component remembers its place in each list, so UnregisterLive can find it without a
    // search. If five components are listed already, this one gets slot 5.
    c->hookSlot_[k] = static_cast<int32_t>(hookLists_[k].size());
    hookLists_[k].push_back(c);
  }
}

void World::UnregisterLive(Component* c) {
  if (!c->live_) return;
  c->live_ = false;
  if (c->hooks_ & TypeInfo::kGUI) std::erase(panelHooks_, c);
  for (int k = 0; k < kHookLists; ++k) {
    const int32_t slot = c->hookSlot_[k];
    c->hookSlot_[k] = -1;
    auto& list = hookLists_[k];
    if (slot < 0 || static_cast<size_t>(slot) >= list.size() ||
        list[static_cast<size_t>(slot)] != c)
      continue;
    // Emptied rather than erased: RunHooks may be looping over this list, and shifting the later
    // entries down would make it skip one. CompactLive closes the holes afterwards.
    list[static_cast<size_t>(slot)] = nullptr;
    liveHoles_ = true;
  }
}

// Must not run while RunHooks is looping, since it moves entries. Order is kept and slots are
// renumbered: in [A, empty, B], B goes from slot 2 to slot 1.
void World::CompactLive() {
  if (!liveHoles_) return;
  for (int k = 0; k < kHookLists; ++k) {
    auto& list = hookLists_[k];
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i) list[i]->hookSlot_[k] = static_cast<int32_t>(i);
  }
  liveHoles_ = false;
}

void World::IndexComponent(Component* c) {
  const TypeInfo* type = &c->typeInfo();
  // The bucket is for the exact type, not its bases; BucketsOf brings derived types together. A
  // new type is given the current bucket count, which is the index of the bucket pushed just
  // below.
  auto [it, added] = bucketOf_.try_emplace(type, static_cast<uint16_t>(typeBuckets_.size()));
  if (added) {
    ENGINE_ASSERT(typeBuckets_.size() < 0xFFFF, "too many component types for the type index");
    typeBuckets_.push_back({type, {}});
  }
  auto& members = typeBuckets_[it->second].members;
  c->typeBucket_ = it->second;
  c->typeSlot_ = static_cast<int32_t>(members.size());
  members.push_back(c);
}

void World::UnindexComponent(Component* c) {
  if (c->typeSlot_ < 0) return;
  auto& members = typeBuckets_[c->typeBucket_].members;
  const auto slot = static_cast<size_t>(c->typeSlot_);
  c->typeSlot_ = -1;
  if (slot >= members.size() || members[slot] != c) return;
  // The last member fills the gap, so removal takes constant time but does not keep the order:
  // removing B from [A, B, C, D] leaves [A, D, C], with D now in slot 1.
  members[slot] = members.back();
  members[slot]->typeSlot_ = static_cast<int32_t>(slot);
  members.pop_back();
}

// Gives the buckets whose type is `type` or derives from it, worked out once per type asked for.
// Comparing bucket counts is enough to notice a new type, because a bucket stays in place even
// when its last member leaves. The returned reference may become invalid once a new type is
// indexed.
const std::vector<uint16_t>& World::BucketsOf(const TypeInfo& type) const {
  // A type met for the first time since the table was filled may belong to any entry.
  if (bucketsIsAFor_ != typeBuckets_.size()) {
    bucketsIsA_.clear();
    bucketsIsAFor_ = typeBuckets_.size();
  }
  auto [it, added] = bucketsIsA_.try_emplace(&type);
  if (added)
    for (size_t b = 0; b < typeBuckets_.size(); ++b)
      if (typeBuckets_[b].type->IsA(type)) it->second.push_back(static_cast<uint16_t>(b));
  return it->second;
}

// Checks every ancestor up to the root, as a doomed parent hides its children too. The scene test
// on the root keeps out scenes that were built for an async load but are not switched in yet.
bool World::Findable(const Component* c, bool includeInactive) const {
  if (c->doomed_) return false;
  const GameObject* o = c->object_;
  for (;;) {
    if (o->doomed_ || o->isTemplate_ || (!includeInactive && !o->activeInHierarchy_)) return false;
    if (!o->parent_) break;
    o = o->parent_;
  }
  return o->scene_ && (o->scene_ == current_.get() || o->scene_ == persistent_.get());
}

// Stops counting at `limit`: 1 asks whether there is a match, 2 whether there is more than one.
// `first` is null if nothing matches, and need not be the oldest match, because buckets are
// reordered by removals.
int World::CountFindable(const TypeInfo& type, bool includeInactive, int limit,
                         Component*& first) const {
  int n = 0;
  first = nullptr;
  for (uint16_t b : BucketsOf(type))
    for (Component* c : typeBuckets_[b].members) {
      if (!Findable(c, includeInactive)) continue;
      if (n++ == 0) first = c;
      if (n >= limit) return n;
    }
  return n;
}

void World::QueueStart(Component* c) {
  c->startQueued_ = true;
  pendingStart_.emplace_back(c);
}

void World::RunPendingStarts() {
  while (!pendingStart_.empty()) {
    std::vector<Ref<Component>> batch;
    // Swapped out so that a Start which queues further components does not disturb this loop;
    // those form the next batch and are started within the same call.
    batch.swap(pendingStart_);
    for (auto& ref : batch) {
      Component* c = ref.get();
      if (!c) continue;
      c->startQueued_ = false;
      if (c->started_) continue;
      // Disabled since it was queued: it is queued again by its next OnEnable.
      if (!c->isActiveAndEnabled()) continue;
      // Set before the call, so a component queued again from inside its own Start is not started
      // twice.
      c->started_ = true;
      c->Start();
    }
  }
}

void World::RunHooks(void (Component::*hook)(), int list) {
  // By index: hooks may add to the list (those wait for the next loop) or leave holes in it.
  const auto& components = hookLists_[list];
  const size_t n = components.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components[i];
    // Null is a hole left by UnregisterLive. The started_ test makes Start come before the first
    // update: a component made during Update waits until RunPendingStarts has reached it.
    if (!c || c->doomed_ || !c->started_ || !c->enabled_ || !c->object_->activeInHierarchy())
      continue;
    (c->*hook)();
  }
}

void World::QueueDestroy(GameObject* o) {
  o->queued_ = true;
  destroyQueue_.push_back({o, nullptr});
}

void World::QueueDestroy(Component* c) {
  c->queued_ = true;
  destroyQueue_.push_back({nullptr, c});
}

// The queue holds raw pointers, so an object freed while still queued, for example along with its
// parent, has to be blanked here. Entries are not erased, because ProcessDestruction walks the
// queue by index.
void World::ForgetQueued(const void* p) {
  for (auto& d : destroyQueue_) {
    if (d.object == p) d.object = nullptr;
    if (d.component == p) d.component = nullptr;
  }
}

void World::FreeObject(GameObject* o) {
  auto& list = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == o) {
      // Taken out of the list first, so the destructor runs when the object is no longer reachable
      // from its parent or scene. Its children are owned by it and go too.
      std::unique_ptr<GameObject> owned = std::move(*it);
      list.erase(it);
      return;  // freed here
    }
}

void World::FreeComponent(Component* c) {
  auto& list = c->object_->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      std::unique_ptr<Component> owned = std::move(*it);
      list.erase(it);
      return;
    }
}

void World::ProcessDestruction() {
  // Hooks first; ones destroyed by these hooks join the same pass.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    // Copied, because a hook that destroys something else appends to the queue and may move its
    // storage. The size is read again on each turn, so such additions get their hooks in this
    // loop.
    Doomed d = destroyQueue_[i];
    if (d.object)
      d.object->RunDestroyHooks();
    else if (d.component)
      d.component->RunDestroyHooks();
  }
  // Freeing waits until all hooks have run, so a hook can still reach other objects that are being
  // destroyed in the same frame. Entries blanked by ForgetQueued are passed over.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    Doomed d = destroyQueue_[i];
    if (d.object) {
      d.object->queued_ = false;
      FreeObject(d.object);
    } else if (d.component) {
      d.component->queued_ = false;
      FreeComponent(d.component);
    }
  }
  destroyQueue_.clear();
  CompactLive();
}

// Frame ----------------------------------------------------------------------------------------

void World::RunPhase(Phase p) {
  phase_ = p;
  switch (p) {
    case Phase::FirstFrame:
      RunPendingStarts();
      break;
    case Phase::Update:
      RunHooks(&Component::Update, kUpdateList);
      break;
    case Phase::Polling:
      PollAsyncLoads();
      break;
    case Phase::Late:
      RunHooks(&Component::LateUpdate, kLateList);
      break;
    default:
      break;
  }
  // Phases without a case above do their work entirely in the services. The loop goes by index so
  // that a service may add another during the call.
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnPhase(p);
}

void World::EnterBackground() {
  // A repeated call does nothing, so services get one notice per change; EnterForeground has the
  // same guard.
  if (background_) return;
  background_ = true;
  awaySince_ = clock_.frameCount();
  log::Info("World: in the background from frame " + std::to_string(awaySince_) +
            "; time stands still");
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnEnterBackground();
}

void World::EnterForeground() {
  if (!background_) return;
  background_ = false;
  log::Info("World: back from the background at frame " + std::to_string(clock_.frameCount()) +
            ", after " + std::to_string(clock_.frameCount() - awaySince_) + " idle frames");
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnEnterForeground();
}

void World::Frame(double realDeltaSeconds) {
  // In the background only the input phase runs. Starts, queued destruction and requested switches
  // all wait for the first full frame after the return, and OnFrameEnd is not called.
  if (background_) {
    clock_.BeginIdleFrame();
    RunPhase(Phase::Input);
    phase_.reset();
    return;
  }
  clock_.BeginFrame(realDeltaSeconds);
  RunPhase(Phase::Input);
  RunPhase(Phase::NativeMessages);
  // Runs zero or more times per frame, depending on how much time the clock has gathered. Starts
  // are run before each step, so components made by the previous step or during input can take
  // part in this one.
  while (clock_.TakeFixedStep()) {
    phase_.reset();
    RunPendingStarts();
    clock_.SetInFixedStep(true);
    RunHooks(&Component::FixedUpdate, kFixedList);
    for (size_t i = 0; i < services_.size(); ++i)
      services_[i]->OnFixedStep(clock_.fixedDeltaTime());
    clock_.SetInFixedStep(false);
  }
  RunPhase(Phase::FirstFrame);
  RunPhase(Phase::Update);
  RunPhase(Phase::Routines);
  RunPhase(Phase::Polling);
  RunPhase(Phase::Late);
  RunPhase(Phase::Animation);
  RunPhase(Phase::Tweens);
  RunPhase(Phase::Render);
  RunPhase(Phase::EndOfFrame);
  // Destruction comes before the switch, so objects destroyed in this frame get their hooks while
  // their scene is still in place.
  ProcessDestruction();
  ProcessSwitch();
  // phase_ keeps its last value through the two calls above, so LoadSceneNow called from a destroy
  // or created hook there becomes a request. In OnFrameEnd no phase is set any more.
  phase_.reset();
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnFrameEnd();
}

void World::RunFrames(int count, double frameSeconds) {
  // The quit flag is read between frames, so the frame that sets it still runs to its end.
  for (int i = 0; i < count && !quitRequested_; ++i) Frame(frameSeconds);
}

// Diagnostics ----------------------------------------------------------------------------------

namespace {
void DumpObject(const GameObject& o, int depth, std::ostringstream& out) {
  char pose[160];
  Vec3 p = o.transform().localPosition();
  Vec3 e = o.transform().localEulerAngles();
  // snprintf cuts off text that does not fit, so extreme coordinates shorten the pose rather than
  // overrun the buffer.
  std::snprintf(pose, sizeof pose, " pos(%.3f %.3f %.3f) rot(%.1f %.1f %.1f)", p.x, p.y, p.z, e.x,
                e.y, e.z);
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << o.name()
      << (o.activeSelf() ? "" : " [inactive]") << (o.doomed() ? " [doomed]" : "") << pose;
  for (const auto& c : o.components())
    out << " " << c->typeInfo().name << (c->enabled() ? "" : "(off)");
  out << "\n";
  for (int i = 0; i < o.childCount(); ++i) DumpObject(*o.GetChild(i), depth + 1, out);
}
}  // namespace

// Lists inactive and doomed objects as well, marked as such, with disabled components shown as
// "(off)". Positions are rounded to three decimals and angles to one, so smaller differences
// between two dumps do not show.
std::string World::DumpState() const {
  std::ostringstream out;
  out << "frame " << clock_.frameCount() << " time " << clock_.timeAsDouble() << "\n";
  for (const Scene* s : {current_.get(), persistent_.get()}) {
    out << "scene \"" << s->name() << "\" (" << s->buildIndex() << ")\n";
    for (const auto& r : s->roots()) DumpObject(*r, 1, out);
  }
  return out.str();
}

}  // namespace eng
