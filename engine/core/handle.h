#pragma once
/// Weak references that read as absent once their target is destroyed.
///
/// Every scene object, component and data asset derives from `Tracked`. A `Ref<T>` shares a
/// small cell with its target; the target clears the cell when it is doomed (the moment of the
/// destroy call) and again when its memory goes. A cleared reference reads exactly like an unset
/// one, so game code tests a reference with one check: `if (ref)`.
///
/// Refs compare equal when they were made from the same target, even after it is gone; that is
/// how a handler made again from the same object can be found and removed.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace eng {

struct TypeInfo;
class Tracked;

namespace detail {
/// True for a component or data-asset type whose own body declares its registration
/// (ENGINE_COMPONENT), so that `T::StaticType()` names exactly T and not a base of it.
template <class T>
concept OwnTypeInfo = requires {
  typename T::EngineSelf;
  T::StaticType();
}
&&std::is_same_v<typename T::EngineSelf, std::remove_cv_t<T>>;

/// `type` is `base` or derives from it (TypeInfo::IsA, callable without the registry header).
bool TypeIsA(const TypeInfo& type, const TypeInfo& base);

/// The cell a target shares with its references: the target while it lives, nullptr after.
/// Cells come from a pool of the engine (game thread only) and are counted by hand: a reference
/// costs one pointer, a cell 16 bytes without a heap block of its own.
struct RefCell {
  union {
    Tracked* target;
    RefCell* next;  // while on the pool's free list
  };
  uint32_t refs;
};
/// A cell holding `target`, counted once for the caller.
RefCell* NewRefCell(Tracked* target);
/// Gives a cell whose count reached zero back to the pool.
void FreeRefCell(RefCell* cell);
inline void Retain(RefCell* cell) {
  if (cell) ++cell->refs;
}
inline void Release(RefCell* cell) {
  if (cell && --cell->refs == 0) FreeRefCell(cell);
}
}  // namespace detail

class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() {
    if (cell_) {
      cell_->target = nullptr;
      detail::Release(cell_);
    }
  }

  /// False from the moment the target is doomed.
  bool IsAlive() const { return !cell_ || cell_->target != nullptr; }

  /// The registered type of a component or data asset (the nearest registered class of the
  /// object); nullptr for scene objects and unregistered targets. `Cast<T>` checks types with it.
  virtual const TypeInfo* trackedType() const { return nullptr; }

 protected:
  /// Makes every reference to this target read as absent. Called when the target is doomed.
  void MarkGone() {
    if (cell_) {
      cell_->target = nullptr;
    } else {
      // A reference made from now on must still tell this target apart from any other.
      cell_ = detail::NewRefCell(nullptr);
    }
  }

 private:
  template <class>
  friend class Ref;
  /// The cell shared with the references, made when the first reference is: an object never
  /// referred to costs no cell.
  detail::RefCell* Cell() const {
    if (!cell_) cell_ = detail::NewRefCell(const_cast<Tracked*>(this));
    return cell_;
  }
  mutable detail::RefCell* cell_ = nullptr;  // one count held by the target
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) {
      cell_ = static_cast<const Tracked*>(target)->Cell();
      detail::Retain(cell_);
    }
  }
  Ref(const Ref& other) : cell_(other.cell_) { detail::Retain(cell_); }
  Ref(Ref&& other) noexcept : cell_(other.cell_) { other.cell_ = nullptr; }
  template <class U>
  requires std::derived_from<U, T> Ref(const Ref<U>& other) : cell_(other.cell_) {
    detail::Retain(cell_);
  }
  template <class U>
  requires std::derived_from<U, T> Ref(Ref<U>&& other)
  noexcept : cell_(other.cell_) { other.cell_ = nullptr; }
  Ref& operator=(const Ref& other) {
    detail::Retain(other.cell_);
    detail::Release(cell_);
    cell_ = other.cell_;
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      detail::Release(cell_);
      cell_ = other.cell_;
      other.cell_ = nullptr;
    }
    return *this;
  }
  ~Ref() { detail::Release(cell_); }

  /// The live target, or nullptr once it has been doomed or if the reference was never set.
  T* get() const {
    if (!cell_) return nullptr;
    Tracked* t = cell_->target;
    return t ? static_cast<T*>(t) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  /// True when both were made from the same target (alive or not), or both never set.
  bool SameTarget(const Ref& other) const { return cell_ == other.cell_; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.cell_ == b.cell_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

  void reset() {
    detail::Release(cell_);
    cell_ = nullptr;
  }
  const void* identity() const { return cell_; }

  /// Checked downcast; absent when the target is not a U.
  template <class U>
  Ref<U> As() const;

 private:
  template <class>
  friend class Ref;
  detail::RefCell* cell_ = nullptr;
};

/// Checked downcast of a component, data asset or scene object: `p` as a T, or nullptr when `p`
/// is null or not a T. Registered types (ENGINE_COMPONENT) are checked through the engine's type
/// table, which is much cheaper than `dynamic_cast` across the game's shared libraries; other
/// targets (interfaces such as pointer handlers) fall back to `dynamic_cast`.
template <class T, class From>
requires std::derived_from<std::remove_cv_t<From>, Tracked> T* Cast(From* p) {
  using Plain = std::remove_cv_t<T>;
  if (!p) return nullptr;
  if constexpr (std::is_base_of_v<Plain, std::remove_cv_t<From>>) {
    return p;
  } else if constexpr (detail::OwnTypeInfo<Plain> && std::is_base_of_v<Tracked, Plain>) {
    const TypeInfo* t = p->trackedType();
    return t && detail::TypeIsA(*t, Plain::StaticType()) ? static_cast<T*>(p) : nullptr;
  } else {
    return dynamic_cast<T*>(p);
  }
}

/// True when `p` is a T (see Cast).
template <class T, class From>
requires std::derived_from<std::remove_cv_t<From>, Tracked>
bool Is(From* p) {
  return Cast<T>(p) != nullptr;
}

template <class T>
template <class U>
Ref<U> Ref<T>::As() const {
  Ref<U> r;
  if (U* p = Cast<U>(get())) r = Ref<U>(p);
  return r;
}

}  // namespace eng

template <class T>
struct std::hash<eng::Ref<T>> {
  size_t operator()(const eng::Ref<T>& r) const noexcept {
    return std::hash<const void*>()(r.identity());
  }
};
