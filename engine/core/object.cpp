/*
 * Runs the scene tree: who owns an object, when its components' hooks run, how world matrices are
 * cached and how things are destroyed. SetActive and SetParent recompute the active state down the
 * tree, and each change activates or deactivates the components it reaches. Destruction goes in
 * steps: Doom clears the references to a whole subtree, RunDestroyHooks runs the final hooks, then
 * the memory is freed. Destroy does the first step and queues the object with the World, while
 * DestroyImmediate goes through them all at once. Hooks may change the tree while it is being
 * walked, so activation and message loops work on snapshots of Refs.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace eng {

// Layers ---------------------------------------------------------------------------------------

namespace layers {
namespace {
constexpr std::pair<int, std::string_view> kNames[] = {
    {Default, "Default"},
    {TransparentFX, "TransparentFX"},
    {IgnoreRaycast, "IgnoreRaycast"},
    {UI, "UI"},
    {Weapon, "Weapon"},
    {Bullet, "Bullet"},
    {Ragdoll, "Ragdoll"},
};
}  // namespace
int FromName(std::string_view name) {
  for (auto& [i, n] : kNames)
    if (n == name) return i;
  // The spelling with a space is accepted too; Name gives back the one without.
  if (name == "Ignore Raycast") return IgnoreRaycast;
  return -1;
}
std::string_view Name(int layer) {
  for (auto& [i, n] : kNames)
    if (i == layer) return n;
  return {};
}
}  // namespace layers

// Reference cells ------------------------------------------------------------------------------

namespace detail {
namespace {
// Cells in fixed chunks with a free list threaded through the unused ones. Never torn down:
// references held by class-wide objects may be released during the program's exit.
struct CellPool {
  static constexpr size_t kChunk = 1024;
  std::vector<std::unique_ptr<RefCell[]>> chunks;
  RefCell* free = nullptr;
};
CellPool& Pool() {
  static CellPool* pool = new CellPool;
  return *pool;
}
}  // namespace

RefCell* NewRefCell(Tracked* target) {
  CellPool& pool = Pool();
  if (!pool.free) {
    auto chunk = std::make_unique<RefCell[]>(CellPool::kChunk);
    // Links each cell to the one after it; the last has no successor and is ended separately
    // below.
    for (size_t i = 0; i + 1 < CellPool::kChunk; ++i) chunk[i].next = &chunk[i + 1];
    chunk[CellPool::kChunk - 1].next = nullptr;
    pool.free = &chunk[0];
    pool.chunks.push_back(std::move(chunk));
  }
  RefCell* cell = pool.free;
  // next and target share storage in the union, so the link must be read before the target is
  // written.
  pool.free = cell->next;
  cell->target = target;
  cell->refs = 1;
  return cell;
}

void FreeRefCell(RefCell* cell) {
  CellPool& pool = Pool();
  // Overwrites the target field, which is harmless only because a count of zero means no reference
  // is left to read it. The cell freed last is handed out first.
  cell->next = pool.free;
  pool.free = cell;
}
}  // namespace detail

// Transform ------------------------------------------------------------------------------------

namespace {
uint64_t stampCounter = 0;
// One counter serves all transforms, so a later change anywhere has a larger stamp than any
// earlier one. WorldStamp depends on this when it takes a maximum.
uint64_t NextStamp() {
  return ++stampCounter;
}
}  // namespace

void Transform::Touch() {
  stamp_ = NextStamp();
  InvalidateWorld();
}

// Relies on a dirty transform having only dirty descendants. WorldAffine keeps that true by
// bringing the parent up to date before it clears an object's own flag.
void Transform::InvalidateWorld() {
  if (worldDirty_) {
    // Its descendants are marked already, unless the chain changed under it: a child that
    // joined since was marked when it joined (SetParent, Place).
    return;
  }
  worldDirty_ = true;
  for (const auto& child : owner_->children_)
    if (!child->transform_.worldDirty_) child->transform_.InvalidateWorld();
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(const Quat& q) {
  // Normalized so that errors from repeated products do not build up and leak into the matrix as
  // scale.
  localRotation_ = glm::normalize(q);
  Touch();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  Touch();
}

const glm::mat4x3& Transform::WorldAffine() const {
  if (!worldDirty_) return world_;
  // Translation * rotation * scale, written out: the columns of the rotation scaled, the
  // position as the last column.
  const glm::mat3 r = glm::mat3_cast(localRotation_);
  const Vec3 c0 = r[0] * localScale_.x;
  const Vec3 c1 = r[1] * localScale_.y;
  const Vec3 c2 = r[2] * localScale_.z;
  if (GameObject* p = owner_->parent()) {
    // Parent * local for two affine matrices: the bottom rows are (0, 0, 0, 1).
    const glm::mat4x3& m = p->transform_.WorldAffine();
    world_[0] = m[0] * c0.x + m[1] * c0.y + m[2] * c0.z;
    world_[1] = m[0] * c1.x + m[1] * c1.y + m[2] * c1.z;
    world_[2] = m[0] * c2.x + m[1] * c2.y + m[2] * c2.z;
    // Only this column adds m[3]: the other three are directions, which the parent's translation
    // must not move.
    world_[3] = m[0] * localPosition_.x + m[1] * localPosition_.y + m[2] * localPosition_.z + m[3];
  } else {
    world_[0] = c0;
    world_[1] = c1;
    world_[2] = c2;
    world_[3] = localPosition_;
  }
  worldDirty_ = false;
  return world_;
}

Mat4 Transform::localToWorld() const {
  return Mat4(WorldAffine());
}

// Needs the parent's matrix only, so reading a position does not bring this object's own matrix up
// to date.
Vec3 Transform::position() const {
  if (GameObject* p = owner_->parent()) return p->transform().TransformPoint(localPosition_);
  return localPosition_;
}

Quat Transform::rotation() const {
  if (GameObject* p = owner_->parent()) return p->transform().rotation() * localRotation_;
  return localRotation_;
}

// Multiplies the scales axis by axis and ignores rotation. Under a parent scaled (2, 1, 1), an
// unscaled child turned 90 degrees about Z reports (2, 1, 1), although it is the child's own Y
// axis that is stretched.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (GameObject* p = owner_->parent(); p; p = p->parent()) s *= p->transform().localScale();
  return s;
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
  return WorldAffine() * Vec4(p, 1.0f);
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(worldToLocal() * Vec4(p, 1.0f));
}

void Transform::SetPosition(const Vec3& p) {
  if (GameObject* par = owner_->parent())
    SetLocalPosition(par->transform().InverseTransformPoint(p));
  else
    SetLocalPosition(p);
}

// World rotation is parent * local, so the local one is the parent's inverse * q.
void Transform::SetRotation(const Quat& q) {
  if (GameObject* par = owner_->parent())
    SetLocalRotation(glm::inverse(par->transform().rotation()) * q);
  else
    SetLocalRotation(q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 dir = target - position();
  // Compares a squared length: 1e-12 is a distance of 1e-6, the limit under which LookRotation
  // would return the identity. Returning here keeps the present rotation instead.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, worldUp));
}

// The side of the product picks the axes: on the left the turn is about the world's axes, on the
// right about the object's own.
void Transform::Rotate(const Vec3& euler, bool worldSpace) {
  Quat q = QuatFromEuler(euler);
  if (worldSpace)
    SetRotation(q * rotation());
  else
    SetLocalRotation(localRotation_ * q);
}

// A local delta is rotated but not scaled, so one unit forward is one world unit whatever the
// object's scale.
void Transform::Translate(const Vec3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

// The newest stamp on the way up to the root. A change to this transform or to one above it raises
// the result, so a caller can keep the number and compare it later to learn whether the world pose
// may have changed.
uint64_t Transform::WorldStamp() const {
  uint64_t s = stamp_;
  for (GameObject* p = owner_->parent(); p; p = p->parent()) s = std::max(s, p->transform().stamp_);
  return s;
}

// GameObject -----------------------------------------------------------------------------------

namespace {
// A set of texts that stores each once and looks them up without copying the text asked for.
// Node-based: the stored texts never move. Main thread only, like every scene change.
class InternedTexts {
 public:
  // Equal texts give the same pointer, valid for as long as the set exists.
  const std::string* Get(std::string_view text) {
    auto it = texts_.find(text);
    if (it == texts_.end()) it = texts_.emplace(text).first;
    return &*it;
  }

 private:
  struct Hash {
    using is_transparent = void;
    // Hashes string_view for stored and requested texts alike; with is_transparent, find then
    // needs no temporary string.
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> texts_;
};
}  // namespace

const std::string* GameObject::InternTag(std::string_view t) {
  static InternedTexts tags;
  return tags.Get(t);
}

const std::string* GameObject::InternName(std::string_view n) {
  static const std::string* const empty = new std::string();
  if (n.empty()) return empty;
  static InternedTexts names;
  return names.Get(n);
}

namespace {
const std::string* Untagged() {
  static const std::string* untagged = GameObject::InternTag("Untagged");
  return untagged;
}
}  // namespace

GameObject::GameObject(World* world, std::string_view name)
    : world_(world), name_(InternName(name)), tag_(Untagged()), transform_(this) {
  // Gives the new transform its first stamp.
  transform_.Touch();
}

GameObject::~GameObject() {
  // Done before the members go, so that code run by their destructors already finds references to
  // this object absent.
  MarkGone();
  // Otherwise the World's queue would keep a pointer to freed memory.
  if (queued_) world_->ForgetQueued(this);
  // Children first, then own components, so that nothing sees a half-freed parent.
  children_.clear();
  // A component's destructor reaches the World through its object, so the components must go while
  // this object's fields are still intact.
  components_.clear();
}

// The condition for running hooks: templates, and objects outside a live scene, change state
// silently.
bool GameObject::Live() const {
  return !isTemplate_ && scene_ && scene_->live_;
}

// A root has no parent to ask, so whether it is live stands in for the parent's state.
bool GameObject::ParentActive() const {
  if (parent_) return parent_->activeInHierarchy_;
  return Live();
}

GameObject* GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

GameObject* GameObject::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

// Follows one path segment per level and takes the first child with that name that is not doomed.
// It does not go back: if two children are called "A" and only the second holds "B", "A/B" finds
// nothing. An empty path gives nullptr, not this object.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& c : at->children_)
      if (!c->doomed_ && *c->name_ == part) {
        next = c.get();
        break;
      }
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at == this ? nullptr : at);
}

std::string GameObject::Path() const {
  if (!parent_) return *name_;
  return parent_->Path() + "/" + *name_;
}

// An object counts as its own ancestor here, which is how SetParent also refuses to put an object
// under itself.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void GameObject::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->SetSceneRecursive(s);
}

namespace {
std::unique_ptr<GameObject> TakeFrom(std::vector<std::unique_ptr<GameObject>>& list,
                                     const GameObject* o) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == o) {
      std::unique_ptr<GameObject> owned = std::move(*it);
      list.erase(it);
      return owned;
    }
  return nullptr;
}
}  // namespace

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_ || doomed_) return;
  if (newParent && newParent->IsChildOf(this)) {
    log::Error("SetParent: cannot parent \"" + *name_ + "\" under its own descendant");
    return;
  }
  if (newParent && newParent->isTemplate_ != isTemplate_) {
    log::Error("SetParent: cannot mix template and scene objects");
    return;
  }
  // The world pose must be read now, while the old parent chain still defines it.
  const Vec3 wp = transform_.position();
  const Quat wr = transform_.rotation();
  const Vec3 ws = transform_.lossyScale();

  std::unique_ptr<GameObject> self;
  if (parent_)
    self = TakeFrom(parent_->children_, this);
  else if (scene_)
    self = TakeFrom(scene_->roots_, this);
  // An object that none of these lists owns cannot be moved; nothing has been changed yet at this
  // point.
  if (!self) return;

  if (newParent) {
    parent_ = newParent;
    SetSceneRecursive(newParent->scene_);
    newParent->children_.push_back(std::move(self));
  } else {
    parent_ = nullptr;
    Scene* target = scene_ ? scene_ : &world_->activeScene();
    SetSceneRecursive(target);
    target->roots_.push_back(std::move(self));
  }
  transform_.Touch();  // the chain changed: no cached matrix below this object holds
  // Without this the local values stay as they are, and the object moves along to wherever the new
  // parent puts it.
  if (worldPositionStays) {
    transform_.SetPosition(wp);
    transform_.SetRotation(wr);
    Vec3 parentScale = parent_ ? parent_->transform_.lossyScale() : Vec3(1.0f);
    // A world scale of 6 under a parent scale of 2 becomes a local 3. The floor keeps a parent
    // scale of zero from causing a division by zero.
    transform_.SetLocalScale(ws / glm::max(parentScale, Vec3(1e-6f)));
  }
  transform_.Touch();
  // Comes last because it can run hooks, which should find the tree and the pose already settled.
  UpdateActiveInHierarchy(ParentActive(), Live());
}

void GameObject::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
  if (it == list.end()) return;
  std::unique_ptr<GameObject> self = std::move(*it);
  list.erase(it);
  // The index counts places after the object has been taken out: in A, B, C, moving A to 1 gives
  // B, A, C.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, std::move(self));
}

void GameObject::SetAsLastSibling() {
  // Any index past the end is clamped to it, so a huge one means last.
  SetSiblingIndex(1 << 30);
}
void GameObject::SetAsFirstSibling() {
  SetSiblingIndex(0);
}

int GameObject::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

namespace {
// Refs rather than plain pointers: a component destroyed by an earlier hook then reads as absent
// instead of dangling.
std::vector<Ref<Component>> ComponentRefs(const std::vector<std::unique_ptr<Component>>& list) {
  std::vector<Ref<Component>> out;
  out.reserve(list.size());
  for (auto& c : list) out.emplace_back(c.get());
  return out;
}
}  // namespace

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A doomed object still records the flag but runs no hooks for it; RunDestroyHooks does the
  // final deactivation.
  if (doomed_) return;
  UpdateActiveInHierarchy(ParentActive(), Live());
}

void GameObject::UpdateActiveInHierarchy(bool parentActive, bool runHooks) {
  const bool now = parentActive && activeSelf_ && !doomed_;
  // With no change here the children cannot change either, since they depend on this object only
  // through this value, so the whole subtree is skipped.
  if (now == activeInHierarchy_) return;
  // Set before the hooks run, so that they see the new state and a nested SetActive compares
  // against it.
  activeInHierarchy_ = now;
  if (!now) ++deactivations_;
  if (runHooks) {
    // Components added by these hooks run their own; visit the ones present now.
    std::vector<Ref<Component>> snapshot = ComponentRefs(components_);
    for (auto& ref : snapshot) {
      Component* c = ref.get();
      if (!c) continue;
      // A hook may have changed this object's state; follow the latest.
      if (activeInHierarchy_ != now) return;
      if (now)
        c->Activate();
      else
        c->Deactivate();
    }
    // A hook switched the object back, and that nested call has already dealt with the children.
    if (activeInHierarchy_ != now) return;
  }
  std::vector<Ref<GameObject>> kids;
  kids.reserve(children_.size());
  for (auto& c : children_) kids.emplace_back(c.get());
  for (auto& ref : kids)
    if (GameObject* c = ref.get()) {
      // A hook may have moved the child elsewhere; SetParent then settled its state under the new
      // parent.
      if (c->parent_ != this) continue;
      c->UpdateActiveInHierarchy(activeInHierarchy_, runHooks);
    }
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
  if (doomed_) {
    log::Warning("AddComponent on destroyed object \"" + *name_ + "\" ignored");
    return nullptr;
  }
  Component* raw = c.get();
  raw->BindTo(this);
  components_.push_back(std::move(c));
  // Activated only once it is bound and in the list, so that its Awake can look up components on
  // the object, itself included.
  if (Live() && activeInHierarchy_) raw->Activate();
  return raw;
}

Component* GameObject::AddComponent(std::string_view typeName) {
  const TypeInfo* t = TypeRegistry::Get().Find(typeName);
  if (!t || t->kind != TypeKind::Component || !t->create) {
    log::Error("AddComponent: unknown component type \"" + std::string(typeName) + "\"");
    return nullptr;
  }
  std::unique_ptr<Tracked> made = t->create();
  auto* comp = dynamic_cast<Component*>(made.get());
  if (!comp) return nullptr;
  // Ownership passes to the Component pointer only after the cast has succeeded; on the failed
  // path above, made still frees the object.
  made.release();
  return Attach(std::unique_ptr<Component>(comp));
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  const TypeInfo* want = TypeRegistry::Get().Find(typeName);
  for (const auto& c : components_) {
    if (c->doomed()) continue;
    // A registered name also matches types derived from it; an unregistered one must equal the
    // component's type name exactly.
    if (want ? c->typeInfo().IsA(*want) : c->typeInfo().name == typeName) return c.get();
  }
  return nullptr;
}

int GameObject::SendMessage(std::string_view operation) {
  return SendMessage(operation, std::string_view{});
}

// Returns how many components accepted the operation. An empty text is sent as no argument at all,
// not as an empty one. Components destroyed by an earlier call are passed over.
int GameObject::SendMessage(std::string_view operation, std::string_view text) {
  if (doomed_) return 0;
  std::vector<Ref<Component>> snapshot = ComponentRefs(components_);
  int n = 0;
  Arg arg = text.empty() ? Arg::None() : Arg::Text(std::string(text));
  for (auto& ref : snapshot) {
    Component* c = ref.get();
    if (!c) continue;
    const TypeInfo& t = c->typeInfo();
    if (CallMethod(t, t.self(c), operation, arg)) ++n;
  }
  return n;
}

// Marks the whole subtree before any destroy hook runs, so a hook finds references to every part
// of it absent, whatever the order of the hooks.
void GameObject::Doom() {
  if (doomed_) return;
  doomed_ = true;
  MarkGone();
  for (auto& c : components_) c->Doom();
  for (auto& ch : children_) ch->Doom();
}

void GameObject::RunDestroyHooks() {
  // The components are doomed, so Refs read as absent: walk the list by index instead.
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->RunDestroyHooks();
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RunDestroyHooks();
  activeInHierarchy_ = false;
}

// Component ------------------------------------------------------------------------------------

Component::~Component() {
  MarkGone();
  // A component that was never bound is in none of the World's lists and has nothing to undo.
  if (object_) {
    World& w = object_->world();
    if (live_) w.UnregisterLive(this);
    w.UnindexComponent(this);
    if (queued_) w.ForgetQueued(this);
  }
}

void Component::BindTo(GameObject* o) {
  object_ = o;
  o->world().IndexComponent(this);
}

void Component::Activate() {
  if (doomed_) return;
  if (!awoken_) {
    awoken_ = true;
    // Registered before Awake, since Awake is already the component's own code running.
    world().RegisterLive(this);
    Awake();
    // Awake may have destroyed the component or switched its object off; OnEnable must not follow
    // then.
    if (doomed_ || !object_->activeInHierarchy()) return;
  }
  // Awake above runs even for a disabled component, but OnEnable waits for enabled_. The
  // enableCalled_ flag pairs each OnEnable with one OnDisable, and is set before the hook so that
  // a nested activation does not run it twice.
  if (enabled_ && !enableCalled_) {
    enableCalled_ = true;
    OnEnable();
    // Start is queued rather than run here, and at most once: enabling the component again later
    // does not queue it when it has started or is waiting.
    if (!started_ && !startQueued_ && !doomed_) world().QueueStart(this);
  }
}

void Component::Deactivate() {
  if (enableCalled_) {
    enableCalled_ = false;
    OnDisable();
  }
}

void Component::RunDestroyHooks() {
  // Both the queued and the immediate way of destroying can reach a component; the flag lets its
  // final hooks run once.
  if (destroyHookRan_) return;
  destroyHookRan_ = true;
  // OnDisable comes before OnDestroy, and a component that never awoke gets neither.
  Deactivate();
  if (awoken_) OnDestroy();
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // The flag alone is kept while the object is inactive or not live; Activate reads it when the
  // object is next switched on.
  if (doomed_ || !object_ || !object_->Live() || !object_->activeInHierarchy()) return;
  if (e)
    Activate();
  else
    Deactivate();
}

bool Component::Call(std::string_view operation) {
  return Call(operation, std::string_view{});
}

bool Component::Call(std::string_view operation, std::string_view text) {
  if (doomed_) return false;
  const TypeInfo& t = typeInfo();
  return CallMethod(t, t.self(this), operation,
                    text.empty() ? Arg::None() : Arg::Text(std::string(text)));
}

void Component::Doom() {
  if (doomed_) return;
  doomed_ = true;
  MarkGone();
  // Runs within the destroy call itself, ahead of OnDisable and OnDestroy.
  OnDoomed();
}

// Destruction ----------------------------------------------------------------------------------

void Destroy(GameObject* obj) {
  if (!obj || obj->doomed()) return;
  if (obj->isTemplate()) {
    log::Warning("Destroy: \"" + obj->name() + "\" is a template and is not destroyed");
    return;
  }
  // References read as absent from here on, though the memory stays in place while the object
  // waits in the queue.
  obj->Doom();
  obj->world().QueueDestroy(obj);
}

void Destroy(Component* c) {
  if (!c || c->doomed()) return;
  if (c->gameObject()->isTemplate()) return;
  c->Doom();
  c->world().QueueDestroy(c);
}

void DestroyImmediate(GameObject* obj) {
  if (!obj) return;
  if (obj->isTemplate()) return;
  // Does nothing if the object is doomed already, so this also finishes off one that Destroy has
  // queued; the destructor then takes it out of the queue.
  obj->Doom();
  obj->RunDestroyHooks();
  obj->world().FreeObject(obj);
}

void DestroyImmediate(Component* c) {
  if (!c || c->gameObject()->isTemplate()) return;
  c->Doom();
  // Must come before the freeing below, as the hooks still use the component and its object.
  c->RunDestroyHooks();
  c->world().FreeComponent(c);
}

}  // namespace eng
