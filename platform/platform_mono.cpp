/*
 * Registers the component with its two scene references and the switch as reflected members;
 * `Awake` runs the switch, and an unset reference is skipped.
 */
#include "platform/platform_mono.h"

#include "engine/core/type_builder.h"

ENGINE_REGISTER(PlatformMono)
void PlatformMono::Reflect(eng::TypeBuilder<PlatformMono>& t) {
  t.Field("WebGLGO", &PlatformMono::WebGLGO)
      .Field("AndroidGO", &PlatformMono::AndroidGO)
      .Method("PlatformSet", &PlatformMono::PlatformSet);
}

void PlatformMono::PlatformSet() {
  if (eng::GameObject* web = WebGLGO.get()) web->SetActive(false);
  if (eng::GameObject* android = AndroidGO.get()) android->SetActive(true);
}
