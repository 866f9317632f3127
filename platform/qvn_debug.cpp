/*
 * Registers a component without reflected fields and forwards its messages to the engine's log.
 */
#include "platform/qvn_debug.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"

ENGINE_REGISTER(QVN_Debug)
void QVN_Debug::Reflect(eng::TypeBuilder<QVN_Debug>&) {}

void QVN_Debug::Log(std::string_view message) {
  eng::log::Info(message);
}
