#pragma once
/// Deep copies of object trees (template instances and Instantiate).

#include <memory>

#include "engine/core/object.h"

namespace eng {

struct CopyContext;

class Cloner {
 public:
  /// A copy of `src` with its components, their field values and its children. References that
  /// point inside `src` point to the copies. The copy is detached (no parent, no scene) and
  /// inactive in the hierarchy; no hooks have run. `asTemplate` marks it as template data.
  static std::unique_ptr<GameObject> Clone(World& world, const GameObject& src, bool asTemplate);

 private:
  static std::unique_ptr<GameObject> CopyTree(World& world, const GameObject& src, bool asTemplate,
                                              GameObject* parent, CopyContext& ctx);
  static void CopyFields(const GameObject& src, GameObject& dst, CopyContext& ctx);
};

}  // namespace eng
