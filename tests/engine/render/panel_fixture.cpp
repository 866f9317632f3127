/*
 * Registers ButtonPanel with the engine and describes no fields for reflection.
 */
#include "panel_fixture.h"

#include "engine/core/type_builder.h"

ENGINE_REGISTER(ButtonPanel)
void ButtonPanel::Reflect(eng::TypeBuilder<ButtonPanel>&) {}
