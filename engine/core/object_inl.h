/*
 * Finds components by type on one object, down its subtree or up its parent chain, passing over
 * doomed components. Downward walks take an object's own components before its children, and skip
 * a doomed object, or an inactive one unless asked for, together with its subtree. The pointers
 * handed out are non-owning.
 */
#pragma once
// Template members of GameObject (included by object.h).

namespace eng {

template <class T>
T* GameObject::AddComponent() {
  static_assert(std::is_base_of_v<Component, T>, "T must be a component type");
  return static_cast<T*>(Attach(std::make_unique<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c->doomed()) continue;
    if (auto* t = Cast<T>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->doomed()) continue;
    if (auto* t = Cast<T>(c.get())) out.push_back(t);
  }
  return out;
}

// A false from f ends the whole walk, because each level passes it straight up. A skipped subtree
// answers true instead, so its siblings are still visited.
template <class T, class F>
bool GameObject::VisitComponents(bool includeInactive, F&& f) const {
  if (doomed_ || (!includeInactive && !activeInHierarchy_)) return true;
  for (const auto& c : components_) {
    if (c->doomed()) continue;
    if (auto* t = Cast<T>(c.get()))
      if (!f(t)) return false;
  }
  for (const auto& child : children_)
    if (!child->VisitComponents<T>(includeInactive, f)) return false;
  return true;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  // Depth first, own object first; stop at the first match.
  struct Walk {
    static T* Go(const GameObject* o, bool inc) {
      if (o->doomed_ || (!inc && !o->activeInHierarchy_)) return nullptr;
      for (const auto& c : o->components_) {
        if (c->doomed()) continue;
        if (auto* t = Cast<T>(c.get())) return t;
      }
      for (const auto& ch : o->children_)
        if (T* t = Go(ch.get(), inc)) return t;
      return nullptr;
    }
  };
  found = Walk::Go(this, includeInactive);
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  VisitComponents<T>(includeInactive, [&](T* t) {
    out.push_back(t);
    return true;
  });
  return out;
}

// The search starts at this object itself and does not test active flags, so a component on an
// inactive ancestor is found too.
template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace eng
