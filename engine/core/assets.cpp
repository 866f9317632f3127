/*
 * Turns resource paths into files under the root folder, and those files into templates and data
 * assets that are built once. A load looks in its cache first; on a miss the path goes through
 * Resolve and ReadJson, SceneBuilder makes the object, and the result is stored under its resource
 * path. Failed loads are not cached, so asking again reads the file again. Callers get plain
 * pointers to objects the store owns, which end with the store.
 */
#include "engine/core/assets.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/scene_builder.h"
#include "engine/core/world.h"

namespace eng {

namespace fs = std::filesystem;

// "UI/Wnds/LoadingWnd" gives "LoadingWnd"; a path without a slash is returned whole.
std::string DataAsset::name() const {
  size_t slash = resourcePath_.rfind('/');
  return slash == std::string::npos ? resourcePath_ : resourcePath_.substr(slash + 1);
}

AssetStore::AssetStore(World& world, fs::path root) : world_(world), root_(std::move(root)) {}

AssetStore::~AssetStore() {
  // Templates may refer to data assets; drop templates first.
  templates_.clear();
  data_.clear();
  adopted_.clear();
}

// Judges the text alone, without touching the disk. Resolve and List both ask it before they join
// a path to the root.
bool AssetStore::IsSafe(std::string_view rp) const {
  if (rp.empty() || rp.front() == '/' || rp.find('\\') != std::string_view::npos ||
      rp.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  // The `<=` lets a trailing slash be seen: for "UI/" the second round starts at 3, the size,
  // finds an empty part and rejects the path.
  while (start <= rp.size()) {
    size_t slash = rp.find('/', start);
    std::string_view part =
        rp.substr(start, slash == std::string_view::npos ? rp.npos : slash - start);
    if (part == ".." || part == "." || part.empty()) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<fs::path> AssetStore::Resolve(std::string_view rp,
                                            std::initializer_list<std::string_view> exts) const {
  if (!IsSafe(rp)) return std::nullopt;
  for (auto ext : exts) {
    // The extension is appended to the text, not swapped in, so a dot within the name survives:
    // "a.b" becomes "a.b.json".
    fs::path p = root_ / (std::string(rp) + std::string(ext));
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

std::vector<std::string> AssetStore::List(std::string_view folder) const {
  std::vector<std::string> out;
  // An empty folder means the whole root; it needs this exemption because IsSafe rejects empty
  // text.
  if (!folder.empty() && !IsSafe(folder)) return out;
  fs::path base = root_ / std::string(folder);
  std::error_code ec;
  if (!fs::is_directory(base, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(base, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    // Taken relative to the root, not to `base`, so that each result is a full resource path the
    // load methods accept.
    fs::path rel = fs::relative(it->path(), root_, ec);
    rel.replace_extension();
    out.push_back(rel.generic_string());
  }
  // Directory iteration has no defined order; sorting makes the order of LoadAllOfType repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

bool AssetStore::ReadJson(std::string_view rp, Json& out, std::string& error) const {
  auto path = Resolve(rp);
  if (!path) {
    error =
        std::string(rp) + ": " + (IsSafe(rp) ? "no such asset file" : "not a valid resource path");
    return false;
  }
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    error = std::string(rp) + ": cannot read " + path->string();
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  if (!ParseJsonText(text.str(), out, why)) {
    error = std::string(rp) + ": " + why;
    return false;
  }
  return true;
}

GameObject* AssetStore::LoadTemplate(std::string_view rp) {
  std::string error;
  GameObject* t = LoadTemplate(rp, error);
  if (!t) log::Error(error);
  return t;
}

GameObject* AssetStore::LoadTemplate(std::string_view rp, std::string& error) {
  if (auto it = templates_.find(rp); it != templates_.end()) return it->second.get();
  // A template still being built is answered with its unfinished root, which ends a cycle of
  // references instead of building the same file again.
  if (auto it = inProgress_.find(rp); it != inProgress_.end()) return it->second;
  // Templates load the templates they use while they are built; a chain of files each using
  // the next would otherwise go as deep as the stack.
  if (templateNesting_ >= kMaxTemplateNesting) {
    error = std::string(rp) + ": templates used inside templates deeper than " +
            std::to_string(kMaxTemplateNesting) + " levels";
    return nullptr;
  }
  Json j;
  if (!ReadJson(rp, j, error)) return nullptr;
  ++templateNesting_;
  std::unique_ptr<GameObject> root = SceneBuilder::BuildTemplate(world_, rp, j, error);
  // Lowered before the result is checked, so a failed build does not use up a level for good. With
  // a limit of 32, the 33rd nested build is refused.
  --templateNesting_;
  if (!root) return nullptr;
  GameObject* raw = root.get();
  templates_.emplace(std::string(rp), std::move(root));
  return raw;
}

DataAsset* AssetStore::LoadData(std::string_view rp, const TypeInfo* type) {
  std::string error;
  DataAsset* a = LoadData(rp, type, error);
  if (!a) log::Error(error);
  return a;
}

DataAsset* AssetStore::LoadData(std::string_view rp, const TypeInfo* type, std::string& error) {
  DataAsset* a = nullptr;
  if (auto it = data_.find(rp); it != data_.end()) {
    a = it->second.get();
  } else {
    Json j;
    if (!ReadJson(rp, j, error)) return nullptr;
    std::unique_ptr<DataAsset> made = SceneBuilder::BuildData(world_, rp, j, error);
    if (!made) return nullptr;
    made->resourcePath_ = std::string(rp);
    a = made.get();
    data_.emplace(std::string(rp), std::move(made));
  }
  // Checked for cached and new assets alike. On a mismatch the asset stays cached, so a later
  // request with a fitting type succeeds without reading the file.
  if (type && !a->typeInfo().IsA(*type)) {
    error = std::string(rp) + ": is a " + a->typeInfo().name + ", not a " + type->name;
    return nullptr;
  }
  return a;
}

std::vector<DataAsset*> AssetStore::LoadAllOfType(std::string_view folder, const TypeInfo& type) {
  std::vector<DataAsset*> out;
  for (const std::string& rp : List(folder)) {
    Json j;
    std::string error;
    if (!ReadJson(rp, j, error)) {
      log::Error(error);
      continue;
    }
    // Peeks at the type before loading, so files of other kinds in the folder are passed over
    // without being built or logged as errors.
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) continue;
    const TypeInfo* t = TypeRegistry::Get().Find(j["type"].get<std::string>());
    if (!t || !t->IsA(type)) continue;
    if (DataAsset* a = LoadData(rp, &type)) out.push_back(a);
  }
  return out;
}

// Adopted assets are held outside the path cache, so LoadData does not find them.
DataAsset* AssetStore::Adopt(std::unique_ptr<DataAsset> asset) {
  DataAsset* raw = asset.get();
  adopted_.push_back(std::move(asset));
  return raw;
}

}  // namespace eng
