#pragma once
/// Scene objects, components and transforms: the heart of the engine.
///
/// FRAME PHASES (World::Frame runs them in this order)
/// | # | phase            | what runs                                                             |
/// |---|------------------|-----------------------------------------------------------------------|
/// | 1 | Input            | input service: keys, pointer, UI pointer events                       |
/// | 2 | NativeMessages   | replies of the native part delivered by object name; then the mobile  |
/// |   |                  | ads SDK's notices handed to their ad objects' handlers                |
/// | 3 | Physics (xN)     | per fixed step: pending Start, FixedUpdate hooks, simulation, then     |
/// |   |                  | contact/trigger notifications in a stable order                       |
/// | 4 | FirstFrame       | Start of every component that has not had one                         |
/// | 5 | Update           | Update hooks                                                          |
/// | 6 | Routines         | waiting routines and delayed calls that are due                       |
/// | 7 | Polling          | background scene loads, HTTP; routines waiting on those resume here   |
/// | 8 | Late             | LateUpdate hooks                                                      |
/// | 9 | Animation        | animation controllers and their state-enter behaviours                |
/// |10 | Tweens           | position tweens                                                       |
/// |11 | Render           | cameras, canvases, OnGUI panels                                       |
/// |12 | EndOfFrame       | doomed objects: OnDisable, OnDestroy, free; then the scene switch     |
/// While the app is in the background (World::EnterBackground) a frame runs phase 1 only and no
/// time passes; everything else waits for the return (see World::Frame).
///
/// LIFECYCLE RULES (per component)
/// | hook       | when                                                                       |
/// |------------|----------------------------------------------------------------------------|
/// | Awake      | once, when the component exists on an object active in the hierarchy: at    |
/// |            | load, copy, AddComponent, or the first activation. Synchronous inside the   |
/// |            | call that adds or copies; the component is already visible to lookups.     |
/// | OnEnable   | each time it becomes enabled and active in the hierarchy (right after Awake)|
/// | Start      | once, before its first Update and before the first physics step it takes    |
/// |            | part in (phase 3 or 4 of the frame after it was created, or the same frame |
/// |            | when created during Input/NativeMessages).                                  |
/// | FixedUpdate| every fixed step; Update every frame; LateUpdate after all Updates          |
/// | OnDisable  | when it stops being enabled and active (also before OnDestroy)             |
/// | OnDestroy  | at the end of the frame of the destroy call (or at once for the immediate  |
/// |            | form), only for components that had their Awake                            |
/// - Within a scene load or a copy, hooks run depth first, parent before child, siblings in
///   order; each object's active state is checked again just before its hooks run.
/// - Destroy dooms at once: references read as absent, lookups skip the object, its routines,
///   delayed calls and tweens end. Hooks and freeing happen in phase 12. Children are doomed too.
/// - Objects created during a loop over components are not visited by that loop; they join the
///   next phase that starts after they were made.
/// - A scene switch runs in two phases: the old scene goes whole (OnDisable, OnDestroy, free)
///   before anything of the new one runs; the new scene is built whole, every reference
///   resolved, before its first Awake.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {

class World;
class Scene;
class GameObject;
class Component;
struct TypeInfo;
class Collider;
struct Collision;

/// Named layers. A camera's culling mask is a bit set over these indices.
namespace layers {
constexpr int Default = 0;
constexpr int TransparentFX = 1;
constexpr int IgnoreRaycast = 2;
constexpr int UI = 5;
constexpr int Weapon = 8;
constexpr int Bullet = 9;
constexpr int Ragdoll = 10;
constexpr int kCount = 32;
/// "Default", "IgnoreRaycast", ...; -1 for an unknown name.
int FromName(std::string_view name);
/// The name of a layer index, or "" for an unnamed one.
std::string_view Name(int layer);
}  // namespace layers

/// The pose of one scene object. Positions in metres, angles in degrees, rotations as quaternions.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(QuatFromEuler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& e) { SetRotation(QuatFromEuler(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  /// Local-to-world matrix (translation, rotation, scale of the whole chain).
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  /// Turns the object so that its forward axis points at `target` (world point).
  void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
  /// Rotates by Euler angles about the object's own axes (or the world axes).
  void Rotate(const Vec3& euler, bool worldSpace = false);
  void Translate(const Vec3& delta, bool worldSpace = false);

  /// A stamp that changes whenever this pose or any ancestor's pose or the parent changes.
  /// Services that mirror poses (physics, rendering) compare it with the stamp they last saw.
  uint64_t WorldStamp() const;
  uint64_t LocalStamp() const { return stamp_; }

 private:
  friend class GameObject;
  friend class Cloner;
  friend struct SceneBuilder;
  friend class World;
  /// A new stamp for this pose; the cached matrices of this subtree are out of date.
  void Touch();
  /// Marks the cached matrix of this object and of every descendant out of date (the chain above
  /// it changed). Stops at descendants already marked: below a marked object all are marked.
  void InvalidateWorld();
  /// The local-to-world matrix without its constant bottom row, brought up to date.
  const glm::mat4x3& WorldAffine() const;

  GameObject* owner_;
  // The last local-to-world matrix. It is current while `worldDirty_` is false; an object whose
  // matrix is current has current ancestors (a pose change marks the whole subtree, and a matrix
  // is computed from its parent's, which is brought up to date first).
  mutable glm::mat4x3 world_{1.0f};  // the bottom row is always (0, 0, 0, 1)
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localPosition_{0.0f};
  Vec3 localScale_{1.0f};
  // The stamp and the flag share one word (a stamp never reaches 2^63).
  uint64_t stamp_ : 63 = 0;
  mutable uint64_t worldDirty_ : 1 = 1;
};

/// A scene object: name, tag, layer, active flag, parent and ordered children, a transform and
/// components. Owned by its parent, or by its scene when it is a root. Hold it through
/// `Ref<GameObject>` across frames.
class GameObject final : public Tracked {
 public:
  GameObject(World* world, std::string_view name);
  ~GameObject() override;

  World& world() const { return *world_; }
  Scene* scene() const { return scene_; }

  const std::string& name() const { return *name_; }
  void SetName(std::string_view n) { name_ = InternName(n); }
  const std::string& tag() const { return *tag_; }
  void SetTag(std::string_view t) { tag_ = InternTag(t); }
  bool CompareTag(std::string_view t) const { return *tag_ == t; }
  /// The one stored copy of a tag text: objects share their tags (a small fixed set of names)
  /// instead of holding a copy each.
  static const std::string* InternTag(std::string_view t);
  /// The one stored copy of an object name: the copies of a template share their names. Names
  /// are a bounded set too (those of the scene files, the windows and "(Clone)" copies).
  static const std::string* InternName(std::string_view n);
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Runs Awake/OnEnable or OnDisable on the affected subtree synchronously.
  void SetActive(bool active);

  /// True from the destroy call on (the object reads as absent through every Ref).
  bool doomed() const { return doomed_; }
  /// How many times this object has stopped being active in the hierarchy. Services that must
  /// notice a deactivation even when the object is active again (waiting routines) compare it.
  uint32_t deactivationCount() const { return deactivations_; }
  /// True for objects of a loaded template: never in a scene, never hooked.
  bool isTemplate() const { return isTemplate_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // Hierarchy ---------------------------------------------------------------------------------
  GameObject* parent() const { return parent_; }
  GameObject* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* GetChild(int index) const;
  /// A direct child by name, or a path of names "a/b/c"; doomed children are skipped.
  GameObject* Find(std::string_view nameOrPath) const;
  /// Re-parents this object (nullptr: a root of its scene). With `worldPositionStays` the
  /// world pose is kept, otherwise the local pose.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  void DetachChildren();
  void SetAsLastSibling();
  void SetAsFirstSibling();
  void SetSiblingIndex(int index);
  int GetSiblingIndex() const;
  bool IsChildOf(const GameObject* ancestor) const;
  /// Path of names from the root, "Root/Child".
  std::string Path() const;

  // Components --------------------------------------------------------------------------------
  template <class T>
  T* AddComponent();
  /// Adds a component by registered type name; nullptr (with an error) for an unknown name.
  Component* AddComponent(std::string_view typeName);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  /// Own object first, then children depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  Component* GetComponent(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Runs the named operation on every live component of this object that has it. Returns the
  /// number of components that had it.
  int SendMessage(std::string_view operation);
  int SendMessage(std::string_view operation, std::string_view text);

 private:
  friend class World;
  friend class Scene;
  friend class Transform;
  friend class Component;
  friend struct SceneBuilder;
  friend class Cloner;
  friend void Destroy(GameObject*);
  friend void DestroyImmediate(GameObject*);

  Component* Attach(std::unique_ptr<Component> c);
  /// True when hooks run for this object (in a live scene, not a template).
  bool Live() const;
  /// The active state the parent (or the scene, for a root) passes down.
  bool ParentActive() const;
  void UpdateActiveInHierarchy(bool parentActive, bool runHooks);
  /// OnDisable and OnDestroy of the subtree (each at most once).
  void RunDestroyHooks();
  void Doom();
  void SetSceneRecursive(Scene* s);
  template <class T, class F>
  /// Own components, then children depth first; `f` returns false to stop. False if stopped.
  bool VisitComponents(bool includeInactive, F&& f) const;

  World* world_;
  Scene* scene_ = nullptr;
  const std::string* name_;  // interned (InternName)
  const std::string* tag_;   // interned (InternTag)
  int layer_ = layers::Default;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool doomed_ = false;
  bool isTemplate_ = false;
  bool queued_ = false;  // on the World's destroy queue
  uint32_t deactivations_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_;
};

/// Base of every component. Override the hooks you need; see the lifecycle table above.
/// Declare a concrete type with ENGINE_COMPONENT and register it with ENGINE_REGISTER.
class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return object_; }
  Transform& transform() const { return object_->transform(); }
  World& world() const { return object_->world(); }
  const std::string& name() const { return object_->name(); }

  bool enabled() const { return enabled_; }
  /// Runs OnEnable/OnDisable at once when the object is active in the hierarchy.
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }
  bool doomed() const { return doomed_; }
  bool started() const { return started_; }
  bool awoken() const { return awoken_; }

  /// The registered type (name, fields, operations).
  virtual const TypeInfo& typeInfo() const = 0;
  /// Runs a named operation of this component's type. False if it has no such operation.
  bool Call(std::string_view operation);
  bool Call(std::string_view operation, std::string_view text);

  template <class T>
  T* GetComponent() const {
    return object_->GetComponent<T>();
  }
  /// True when this component is a T (a registered type is checked through the type table).
  template <class T>
  bool Is() const {
    return Cast<const T>(this) != nullptr;
  }
  /// This component as a T, or nullptr; the cheap replacement for `dynamic_cast<T*>(component)`.
  template <class T>
  T* As() {
    return Cast<T>(this);
  }
  template <class T>
  const T* As() const {
    return Cast<const T>(this);
  }

  // Hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The World calls the per-frame hooks only of components whose type declares them.
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  /// Immediate-mode panel; only called for components whose `wantsGUI()` is true.
  virtual void OnGUI() {}
  virtual bool wantsGUI() const { return false; }

 protected:
  /// Engine services' components (colliders, cameras) react here at the moment of the destroy
  /// call, before any game hook; game code uses OnDisable/OnDestroy instead.
  virtual void OnDoomed() {}

 private:
  friend class GameObject;
  friend class World;
  friend class Cloner;
  friend struct SceneBuilder;
  friend void Destroy(GameObject*);
  friend void Destroy(Component*);
  friend void DestroyImmediate(GameObject*);
  friend void DestroyImmediate(Component*);
  /// Awake if it has not had it, then OnEnable if enabled and the object is active.
  void Activate();
  /// OnDisable if OnEnable ran.
  void Deactivate();
  /// OnDisable then OnDestroy (each at most once).
  void RunDestroyHooks();
  void Doom();
  /// Puts this new component on `o` (the end of its list is the caller's) and into the World's
  /// index by type.
  void BindTo(GameObject* o);

  GameObject* object_ = nullptr;
  /// Slots in the World's per-hook lists (FixedUpdate, Update, LateUpdate); -1 when not listed.
  int32_t hookSlot_[3] = {-1, -1, -1};
  /// Slot in the World's index of components by type (bucket of the exact type, place in it).
  int32_t typeSlot_ = -1;
  uint16_t typeBucket_ = 0;
  /// The type's hook mask (TypeInfo::hooks), taken when the component goes live.
  uint8_t hooks_ = 0;
  bool enabled_ = true;
  bool enableCalled_ : 1 = false;  // OnEnable ran and OnDisable has not
  bool awoken_ : 1 = false;
  bool started_ : 1 = false;
  bool doomed_ : 1 = false;
  bool startQueued_ : 1 = false;
  bool destroyHookRan_ : 1 = false;
  bool queued_ : 1 = false;  // on the World's destroy queue
  bool live_ : 1 = false;    // in the World's per-hook lists (from Awake on)
};

/// Destroys an object or component at the end of the frame (dooms it at once).
void Destroy(GameObject* obj);
void Destroy(Component* c);
/// Destroys at once, hooks included.
void DestroyImmediate(GameObject* obj);
void DestroyImmediate(Component* c);

}  // namespace eng

#include "engine/core/object_inl.h"
