#pragma once
/// Builds objects from scene, template and data-asset files.
///
/// Object form (all keys optional except "name"):
///   {"name": "Gun", "tag": "Player", "layer": "Weapon", "active": true,
///    "position": [0, 1, 0], "rotation": [pitch, yaw, roll], "scale": [1, 1, 1],
///    "components": [{"type": "Gun", "enabled": true, "range": 120, ...}],
///    "children": [ ...objects... ]}
/// A template instance:
///   {"template": "Prefabs/Enemy", "name": "Enemy 1", "position": [...],
///    "overrides": {"Body/Head/Health.max": 50, "Health.max": 80}}
/// Override keys are "path inside the instance/Type.field" ("Type.field" for its root).
/// Scene files: {"objects": [ ...objects... ]}. Template files: one object.
/// Data-asset files: {"type": "LevelData", ...fields...}.
/// References by path ("ref") start at a root object of the same file.
/// Limits: objects nest at most kMaxObjectDepth deep in one file, templates used inside
/// templates at most AssetStore::kMaxTemplateNesting; numeric fields may declare a range
/// (TypeBuilder::Field with a FieldRange), and any number a field cannot hold fails the load.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/type_builder.h"

namespace eng {

class World;
class Scene;
class AssetStore;
class DataAsset;

struct SceneBuilder : LoadContext {
  /// Deepest nesting of objects (children of children ...) a file may hold; deeper files fail.
  static constexpr int kMaxObjectDepth = 64;

  /// Builds every object of a scene file into `scene` (not live: no hooks run). On failure
  /// returns false, `error` names the file, object path and field, and `scene` stays empty.
  static bool BuildScene(World& world, std::string_view resourcePath, Scene& scene,
                         std::string& error);
  /// Builds a template file's root object (marked as template data).
  static std::unique_ptr<GameObject> BuildTemplate(World& world, std::string_view resourcePath,
                                                   const Json& file, std::string& error);
  /// Builds a data asset of the registered type named by the file's "type".
  static std::unique_ptr<DataAsset> BuildData(World& world, std::string_view resourcePath,
                                              const Json& file, std::string& error);

  GameObject* ResolvePath(std::string_view path) override;
  GameObject* LoadTemplate(std::string_view resourcePath) override;
  Tracked* LoadDataAsset(std::string_view resourcePath) override;

 private:
  SceneBuilder(World& world, std::string_view file, bool asTemplate);
  std::unique_ptr<GameObject> BuildObject(const Json& j, GameObject* parent,
                                          const std::string& parentPath);
  void ReadComponents(const Json& list, GameObject& o);
  void ApplyOverrides(const Json& overrides, GameObject& instance);
  void RunDeferred();

  World& world_;
  bool asTemplate_;
  std::vector<GameObject*> roots_;  // roots of this file, in order
  std::string templatePath_;        // for a template file: its own resource path
  int depth_ = 0;                   // objects being built, outermost first
};

}  // namespace eng
