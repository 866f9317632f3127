/*
 * Shared non-template code behind the singleton templates: it looks up the current World, names
 * types for log lines and refuses creation in a World being torn down.
 */
#include "framework/singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/type_builder.h"

namespace fw {

namespace detail {
eng::World* SingletonWorld(const char* base) {
  eng::World* world = eng::World::Current();
  if (!world) eng::log::Error(std::string(base) + "::Instance: there is no World to look in");
  return world;
}

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // `__cxa_demangle` returns a buffer from malloc, so the owner releases it with `std::free`, not
  // `delete`.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

bool RefusedInEndingWorld(eng::World& world, const char* base, const std::string& typeName,
                          bool& logged) {
  if (!world.tearingDown()) return false;
  // The caller owns `logged`, so the warning appears once per flag while every call is still
  // refused.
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
