/*
 * Builds scenes, templates and data assets from JSON. BuildScene, BuildTemplate and BuildData each
 * make a SceneBuilder, which also serves as the load context, fill their objects through it and
 * then call RunDeferred for the steps that had to wait until everything was built. BuildObject
 * recurses through children and hands over to ReadComponents and ApplyOverrides, while
 * `objectPath` and `field` follow along to place errors. Problems are thrown from any depth, and
 * the three entry points turn them into an error text.
 */
#include "engine/core/scene_builder.h"

#include "engine/core/cloner.h"
#include "engine/core/data_asset.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace eng {

SceneBuilder::SceneBuilder(World& world, std::string_view f, bool asTemplate)
    : world_(world), asTemplate_(asTemplate) {
  file = std::string(f);
}

void SceneBuilder::RunDeferred() {
  // Steps may add steps (references inside overrides); run until none are left.
  for (size_t i = 0; i < deferred.size(); ++i) {
    // Runs a copy, since a step may append to `deferred` and growth could move the stored function
    // while it is executing. The loop uses an index and rereads the size for the same reason.
    auto step = deferred[i];
    step();
  }
  deferred.clear();
}

// Searches the roots of this build alone. "Door/Hinge" looks for a root "Door" and then for
// "Hinge" below it. Roots may share a name, so a failed search goes on to the next one.
GameObject* SceneBuilder::ResolvePath(std::string_view path) {
  size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->name() != rootName) continue;
    if (slash == std::string_view::npos) return r;
    if (GameObject* g = r->Find(path.substr(slash + 1))) return g;
  }
  return nullptr;
}

// Does not return null: a template that cannot be loaded becomes an error of the file being built,
// with the inner message appended.
GameObject* SceneBuilder::LoadTemplate(std::string_view resourcePath) {
  std::string error;
  GameObject* t = world_.assets().LoadTemplate(resourcePath, error);
  if (!t) Fail("template \"" + std::string(resourcePath) + "\": " + error);
  return t;
}

Tracked* SceneBuilder::LoadDataAsset(std::string_view resourcePath) {
  std::string error;
  DataAsset* a = world_.assets().LoadData(resourcePath, nullptr, error);
  if (!a) Fail("data asset \"" + std::string(resourcePath) + "\": " + error);
  return a;
}

namespace {
void ReadVec3(LoadContext& ctx, const Json& j, const char* key, Vec3& out,
              detail::VecKind kind = detail::VecKind::Vector) {
  ctx.field = key;
  detail::ReadVec(j, &out[0], 3, ctx, kind);
  // Cleared so that a later error about the object as a whole does not name this key.
  ctx.field.clear();
}
}  // namespace

std::unique_ptr<GameObject> SceneBuilder::BuildObject(const Json& j, GameObject* parent,
                                                      const std::string& parentPath) {
  const std::string savedPath = objectPath;
  if (!j.is_object()) Fail("expected an object, got " + DescribeJsonType(j));
  // A failed load unwinds the whole build, so the count needs no restoring on the way out.
  if (++depth_ > kMaxObjectDepth)
    Fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
  static constexpr std::string_view kKeys[] = {"name",     "tag",      "layer",    "active",
                                               "position", "rotation", "scale",    "components",
                                               "children", "template", "overrides"};
  std::string name;
  if (j.contains("name")) {
    if (!j["name"].is_string()) {
      field = "name";
      Fail("expected text");
    }
    name = j["name"].get<std::string>();
  }
  // Set before the key checks so that their errors name this object. An instance without a name of
  // its own gets its path corrected below, once the template's name is known.
  objectPath = parentPath.empty() ? name : parentPath + "/" + name;
  // Unknown keys fail before anything is built, so a misspelt key cannot be silently ignored.
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (auto k : kKeys) known = known || k == it.key();
    if (!known) {
      field = it.key();
      Fail("unknown key");
    }
  }

  std::unique_ptr<GameObject> o;
  if (j.contains("template")) {
    if (!j["template"].is_string()) {
      field = "template";
      Fail("expected a resource path");
    }
    const std::string rp = j["template"].get<std::string>();
    GameObject* t = LoadTemplate(rp);
    // The clone starts with everything the template has; the keys read below then replace its
    // values or add to it.
    o = Cloner::Clone(world_, *t, asTemplate_);
    if (!name.empty()) o->name_ = GameObject::InternName(name);
    objectPath = parentPath.empty() ? *o->name_ : parentPath + "/" + *o->name_;
  } else {
    if (!j.contains("name")) Fail("an object needs a \"name\"");
    o = std::make_unique<GameObject>(&world_, name);
    o->isTemplate_ = asTemplate_;
  }
  o->parent_ = parent;
  if (!parent) {
    roots_.push_back(o.get());
    // Entered before components and children are read, so the root can be found by its path while
    // it is still being filled. BuildTemplate takes the entry out again.
    if (asTemplate_ && !templatePath_.empty()) world_.assets().inProgress_[templatePath_] = o.get();
  }

  if (j.contains("tag")) {
    field = "tag";
    std::string tag;
    FieldCodec<std::string>::Read(j["tag"], tag, *this);
    o->tag_ = GameObject::InternTag(tag);
  }
  if (j.contains("layer")) {
    field = "layer";
    // Either a known layer name or an index from 0 to layers::kCount - 1; a negative index, a
    // fraction or any other type ends in the error.
    const Json& l = j["layer"];
    if (l.is_string()) {
      int idx = layers::FromName(l.get<std::string>());
      if (idx < 0) Fail("unknown layer \"" + l.get<std::string>() + "\"");
      o->layer_ = idx;
    } else if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < layers::kCount) {
      o->layer_ = l.get<int>();
    } else {
      Fail("expected a layer name");
    }
  }
  if (j.contains("active")) {
    field = "active";
    FieldCodec<bool>::Read(j["active"], o->activeSelf_, *this);
  }
  field.clear();
  if (j.contains("position"))
    ReadVec3(*this, j["position"], "position", o->transform_.localPosition_);
  if (j.contains("rotation")) {
    Vec3 e;
    ReadVec3(*this, j["rotation"], "rotation", e, detail::VecKind::Rotation);
    o->transform_.localRotation_ = QuatFromEuler(e);
  }
  if (j.contains("scale")) ReadVec3(*this, j["scale"], "scale", o->transform_.localScale_);
  o->transform_.Touch();

  if (j.contains("components")) ReadComponents(j["components"], *o);
  if (j.contains("children")) {
    const Json& kids = j["children"];
    if (!kids.is_array()) {
      field = "children";
      Fail("expected a list of objects");
    }
    const std::string myPath = objectPath;
    // Children from the file are appended after those a template brought along, so room is made
    // for both.
    o->children_.reserve(o->children_.size() + kids.size());
    for (const auto& k : kids) o->children_.push_back(BuildObject(k, o.get(), myPath));
    objectPath = myPath;
  }
  // Comes last so that a path can reach the template's parts as well as the components and
  // children added just above.
  if (j.contains("overrides")) ApplyOverrides(j["overrides"], *o);
  objectPath = savedPath;
  --depth_;
  return o;
}

void SceneBuilder::ReadComponents(const Json& list, GameObject& o) {
  if (!list.is_array()) {
    field = "components";
    Fail("expected a list of components");
  }
  for (const auto& cj : list) {
    field = "components";
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
      Fail("a component needs a \"type\"");
    const std::string typeName = cj["type"].get<std::string>();
    const TypeInfo* t = TypeRegistry::Get().Find(typeName);
    if (!t || t->kind != TypeKind::Component) Fail("unknown component type \"" + typeName + "\"");
    if (!t->create) Fail("component type \"" + typeName + "\" is abstract");
    std::unique_ptr<Tracked> made = t->create();
    // The kind check above is what makes this cast valid, because create() returns a plain Tracked
    // pointer.
    auto* c = static_cast<Component*>(made.release());
    c->BindTo(&o);
    if (o.components_.empty()) o.components_.reserve(list.size());
    o.components_.emplace_back(c);
    if (cj.contains("enabled")) {
      field = typeName + ".enabled";
      FieldCodec<bool>::Read(cj["enabled"], c->enabled_, *this);
    }
    // ReadFields puts a non-empty `field` in front of its labels. Clearing it gives "Gun.range"
    // instead of "components.range".
    field.clear();
    // "type" and "enabled" were dealt with above and are not entries of the field table, so they
    // are reserved here to avoid a "no such field" error.
    detail::ReadFields(*t, t->self(c), cj, *this, {"type", "enabled"});
  }
  field.clear();
}

void SceneBuilder::ApplyOverrides(const Json& overrides, GameObject& instance) {
  if (!overrides.is_object()) {
    field = "overrides";
    Fail("expected {\"path/Type.field\": value, ...}");
  }
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const std::string& key = it.key();
    field = key;
    // The last slash ends the path and the first dot after it ends the type: "Arm/Hand/Gun.range"
    // gives path "Arm/Hand", type "Gun" and field "range". Without a slash the override applies to
    // the instance itself.
    size_t slash = key.rfind('/');
    std::string path = slash == std::string::npos ? "" : key.substr(0, slash);
    std::string tf = slash == std::string::npos ? key : key.substr(slash + 1);
    size_t dot = tf.find('.');
    if (dot == std::string::npos) Fail("override keys are \"path/Type.field\"");
    std::string typeName = tf.substr(0, dot);
    std::string fieldName = tf.substr(dot + 1);
    GameObject* target = path.empty() ? &instance : instance.Find(path);
    if (!target) Fail("no object \"" + path + "\" in the instance");
    Component* comp = nullptr;
    // Matches the component's own type name, not that of a base. If the object has several of that
    // type, the first one is changed.
    for (auto& c : target->components_)
      if (c->typeInfo().name == typeName) {
        comp = c.get();
        break;
      }
    if (!comp) Fail("no component \"" + typeName + "\" on \"" + target->Path() + "\"");
    const TypeInfo& t = comp->typeInfo();
    const FieldInfo* f = t.FindField(fieldName);
    if (!f) Fail("no such field");
    // `field` still holds the whole override key, so an error in the value points at the entry
    // that caused it.
    f->read(t.self(comp), it.value(), *this);
  }
  field.clear();
}

bool SceneBuilder::BuildScene(World& world, std::string_view resourcePath, Scene& scene,
                              std::string& error) {
  Json j;
  if (!world.assets().ReadJson(resourcePath, j, error)) return false;
  SceneBuilder b(world, resourcePath, false);
  std::vector<std::unique_ptr<GameObject>> built;
  try {
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
      b.Fail("a scene file is {\"objects\": [...]}");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "objects") {
        b.field = it.key();
        b.Fail("unknown key");
      }
    for (const auto& o : j["objects"]) built.push_back(b.BuildObject(o, nullptr, ""));
    b.RunDeferred();
  } catch (const LoadError& e) {
    error = e.what();
    return false;
  } catch (const Json::exception& e) {
    // A LoadError already contains the place because Fail added it. A JSON library exception does
    // not, so the builder's current file, object and field are added here.
    error = b.Describe(e.what());
    return false;
  }
  // Reached after every object and deferred step has succeeded, so a failed load leaves `scene`
  // untouched and `built` frees what was made.
  for (auto& o : built) {
    o->SetSceneRecursive(&scene);
    scene.roots_.push_back(std::move(o));
  }
  return true;
}

std::unique_ptr<GameObject> SceneBuilder::BuildTemplate(World& world, std::string_view resourcePath,
                                                        const Json& j, std::string& error) {
  SceneBuilder b(world, resourcePath, true);
  b.templatePath_ = std::string(resourcePath);
  std::unique_ptr<GameObject> root;
  try {
    root = b.BuildObject(j, nullptr, "");
    b.RunDeferred();
  } catch (const LoadError& e) {
    error = e.what();
    root.reset();
  } catch (const Json::exception& e) {
    error = b.Describe(e.what());
    root.reset();
  }
  // Runs after success and failure alike; after a failure the entry would otherwise point at a
  // destroyed object.
  world.assets().inProgress_.erase(b.templatePath_);
  if (!root) return nullptr;
  // Templates are never live; their active state follows their own flags only.
  struct Mark {
    static void Go(GameObject* o, bool parentActive) {
      // Passes the computed state down, not the object's own flag, so one inactive object makes
      // its whole subtree inactive even where a child's own flag is on.
      o->activeInHierarchy_ = parentActive && o->activeSelf_;
      for (auto& c : o->children_) Go(c.get(), o->activeInHierarchy_);
    }
  };
  Mark::Go(root.get(), true);
  return root;
}

// No objects are built here, so `roots_` stays empty and ResolvePath finds nothing for a data
// asset's deferred steps.
std::unique_ptr<DataAsset> SceneBuilder::BuildData(World& world, std::string_view resourcePath,
                                                   const Json& j, std::string& error) {
  SceneBuilder b(world, resourcePath, false);
  std::unique_ptr<DataAsset> asset;
  try {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
      b.Fail("a data asset file needs a \"type\"");
    const std::string typeName = j["type"].get<std::string>();
    const TypeInfo* t = TypeRegistry::Get().Find(typeName);
    // An abstract type or one of another kind gets the same message as an unknown name.
    if (!t || t->kind != TypeKind::DataAsset || !t->create)
      b.Fail("unknown data asset type \"" + typeName + "\"");
    std::unique_ptr<Tracked> made = t->create();
    asset.reset(static_cast<DataAsset*>(made.release()));
    detail::ReadFields(*t, t->self(asset.get()), j, b, {"type"});
    b.RunDeferred();
  } catch (const LoadError& e) {
    error = e.what();
    return nullptr;
  } catch (const Json::exception& e) {
    error = b.Describe(e.what());
    return nullptr;
  }
  return asset;
}

}  // namespace eng
