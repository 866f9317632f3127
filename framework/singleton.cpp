#include "framework/singleton.h"

#include <string>

#include "engine/core/type_builder.h"

namespace fw {

namespace detail {
eng::World* SingletonWorld(const char* base) {
  eng::World* world = eng::World::Current();
  if (!world) eng::log::Error(std::string(base) + "::Instance: there is no World to look in");
  return world;
}

bool RefusedInEndingWorld(eng::World& world, const char* base, const std::string& typeName,
                          bool& logged) {
  if (!world.tearingDown()) return false;
  if (!logged)
    eng::log::Warning(std::string(base) + "<" + typeName +
                      ">::Instance: the World is ending, nothing is made in it");
  logged = true;
  return true;
}
}  // namespace detail

ENGINE_REGISTER(AScriptableObject)
void AScriptableObject::Reflect(eng::TypeBuilder<AScriptableObject>&) {}

}  // namespace fw
