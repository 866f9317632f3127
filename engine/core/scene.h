#pragma once
/// A loaded scene: an index and name from the scene list and its root objects.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace eng {

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  ~Scene();

  const std::string& name() const { return name_; }
  /// Index in the scene list; -1 for the surviving scene and the start-up placeholder.
  int buildIndex() const { return buildIndex_; }
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }
  bool isLive() const { return live_; }

 private:
  friend class World;
  friend class GameObject;
  friend struct SceneBuilder;
  std::string name_;
  int buildIndex_;
  bool live_ = false;  // part of the running world (hooks run for its objects)
  std::vector<std::unique_ptr<GameObject>> roots_;
};

/// Progress of a background scene load. Poll `isDone`/`progress` or await it in a routine.
struct SceneLoadOperation {
  int sceneIndex = -1;
  float progress = 0;  ///< 0 .. 1
  bool isDone = false;
  bool failed = false;
  int64_t requestFrame = 0;
  /// False: once built (progress 0.9), the scene waits to replace the current one until this is
  /// true again.
  bool allowSceneActivation = true;
};

struct SceneInfo {
  std::string name;
  std::string file;  ///< resource path of the scene file
};

}  // namespace eng
