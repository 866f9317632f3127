#pragma once
/// The asset store: files under the assets folder, addressed by resource path ("UI/Wnds/
/// LoadingWnd" for assets/UI/Wnds/LoadingWnd.json). Templates and data assets are loaded once
/// and kept for the life of the World. A resource path never leaves the assets folder.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng {

class World;

class AssetStore {
 public:
  AssetStore(World& world, std::filesystem::path root);
  ~AssetStore();

  const std::filesystem::path& root() const { return root_; }
  /// The file of a resource path with one of the extensions (".json" when none given); empty
  /// when absent or when the path would leave the assets folder.
  std::optional<std::filesystem::path> Resolve(
      std::string_view resourcePath,
      std::initializer_list<std::string_view> extensions = {".json"}) const;
  bool Exists(std::string_view resourcePath) const { return Resolve(resourcePath).has_value(); }
  /// Resource paths of the asset files (.json) in a folder and its subfolders, sorted.
  std::vector<std::string> List(std::string_view folder) const;

  /// Reads and parses a file (comments allowed, nesting as ParseJsonText allows). On failure
  /// returns false with `error` set to a message naming the file and, where the text is at
  /// fault, the object and field; never throws.
  bool ReadJson(std::string_view resourcePath, Json& out, std::string& error) const;

  /// Deepest chain of templates built inside one another (a template using a template ...).
  static constexpr int kMaxTemplateNesting = 32;

  /// The root of a template; nullptr (error logged) if missing or broken.
  GameObject* LoadTemplate(std::string_view resourcePath);
  /// Same, but reports the failure in `error` instead of the log.
  GameObject* LoadTemplate(std::string_view resourcePath, std::string& error);
  /// A data asset; nullptr (error logged) if missing, broken or of another type than `type`.
  DataAsset* LoadData(std::string_view resourcePath, const TypeInfo* type = nullptr);
  DataAsset* LoadData(std::string_view resourcePath, const TypeInfo* type, std::string& error);
  template <class T>
  T* Load(std::string_view resourcePath) {
    return Cast<T>(LoadData(resourcePath, &T::StaticType()));
  }
  /// Every data asset of type T (or derived) under a folder, in List order.
  template <class T>
  std::vector<T*> LoadAll(std::string_view folder);
  std::vector<DataAsset*> LoadAllOfType(std::string_view folder, const TypeInfo& type);
  /// Keeps an asset made in memory alive for the life of the store.
  DataAsset* Adopt(std::unique_ptr<DataAsset> asset);

 private:
  friend struct SceneBuilder;
  bool IsSafe(std::string_view resourcePath) const;

  World& world_;
  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<GameObject>, std::less<>> templates_;
  std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> data_;
  std::vector<std::unique_ptr<DataAsset>> adopted_;
  std::map<std::string, GameObject*, std::less<>> inProgress_;  // templates being built
  int templateNesting_ = 0;                                     // templates being built now
};

template <class T>
std::vector<T*> AssetStore::LoadAll(std::string_view folder) {
  std::vector<T*> out;
  for (DataAsset* a : LoadAllOfType(folder, T::StaticType()))
    if (auto* t = Cast<T>(a)) out.push_back(t);
  return out;
}

}  // namespace eng
