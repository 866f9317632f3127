/*
 * Gives the parameterless Instance calls their World, logging under the caller's base name when it
 * is null, and registers the record-taking asset type without fields.
 */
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
}  // namespace detail

ENGINE_REGISTER(AScriptableObject)
void AScriptableObject::Reflect(eng::TypeBuilder<AScriptableObject>&) {}

}  // namespace fw
