/*
 * Copies an object tree in two walks over the same source. CopyTree makes the objects and
 * components and records each original with its copy in the context; CopyFields then copies the
 * field values with that record at hand. The second walk has to wait for the whole first one,
 * because a field may refer to an object that comes later in the tree. It pairs source and copy by
 * position, so both walks must skip exactly the same components and children.
 */
#include "engine/core/cloner.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/type_builder.h"

namespace eng {

std::unique_ptr<GameObject> Cloner::Clone(World& world, const GameObject& src, bool asTemplate) {
  CopyContext ctx;
  // Pass one: the tree of objects and default components, with the map original -> copy.
  std::unique_ptr<GameObject> copy = CopyTree(world, src, asTemplate, nullptr, ctx);
  // Pass two: field values, references remapped through the map.
  CopyFields(src, *copy, ctx);
  return copy;
}

std::unique_ptr<GameObject> Cloner::CopyTree(World& world, const GameObject& src, bool asTemplate,
                                             GameObject* parent, CopyContext& ctx) {
  auto o = std::make_unique<GameObject>(&world, std::string_view());
  o->name_ = src.name_;
  o->tag_ = src.tag_;
  o->layer_ = src.layer_;
  o->activeSelf_ = src.activeSelf_;
  o->isTemplate_ = asTemplate;
  o->parent_ = parent;
  o->transform_.localPosition_ = src.transform_.localPosition_;
  o->transform_.localRotation_ = src.transform_.localRotation_;
  o->transform_.localScale_ = src.transform_.localScale_;
  o->transform_.Touch();
  ctx.remap[Ref<const Tracked>(&src).identity()] = o.get();
  o->components_.reserve(src.components_.size());
  o->children_.reserve(src.children_.size());
  for (const auto& c : src.components_) {
    if (c->doomed()) continue;
    const TypeInfo& t = c->typeInfo();
    if (!t.create) {
      log::Error("Instantiate: component type \"" + t.name + "\" cannot be copied");
      continue;
    }
    std::unique_ptr<Tracked> made = t.create();
    // Ownership is released here and taken up again by `components_` below, since a unique_ptr to
    // the base does not convert to one of the derived type.
    auto* comp = static_cast<Component*>(made.release());
    comp->BindTo(o.get());
    comp->enabled_ = c->enabled_;
    o->components_.emplace_back(comp);
    ctx.remap[Ref<const Tracked>(c.get()).identity()] = comp;
  }
  for (const auto& child : src.children_) {
    if (child->doomed()) continue;
    o->children_.push_back(CopyTree(world, *child, asTemplate, o.get(), ctx));
  }
  return o;
}

void Cloner::CopyFields(const GameObject& src, GameObject& dst, CopyContext& ctx) {
  size_t d = 0;
  for (const auto& c : src.components_) {
    // Must match the skips in CopyTree, since `d` advances only for copied components: with the
    // second of three doomed, the third source component pairs with index 1 of the copy.
    if (c->doomed() || !c->typeInfo().create) continue;
    Component* to = dst.components_[d++].get();
    const TypeInfo& t = c->typeInfo();
    void* s = t.self(c.get());
    void* dd = t.self(to);
    for (const auto& f : t.fields) f.copy(s, dd, ctx);
  }
  size_t k = 0;
  for (const auto& child : src.children_) {
    if (child->doomed()) continue;
    CopyFields(*child, *dst.children_[k++], ctx);
  }
}

}  // namespace eng
