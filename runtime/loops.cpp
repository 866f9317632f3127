#include "runtime/loops.h"

#include <algorithm>
#include <chrono>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render.h"

namespace runtime {

void RunWindow(eng::World& world, eng::Renderer& renderer, long frames, const std::function<bool()>& stop) {
  const eng::Input* input = world.service<eng::Input>();
  auto last = std::chrono::steady_clock::now();
  double delta = 1.0 / 60.0;
  for (long i = 0; (frames == 0 || i < frames) && !world.quitRequested() && !stop(); ++i) {
    world.Frame(delta);
    if (input && (input->GetKeyDown(eng::Key::F11) ||
                  (input->GetKey(eng::Key::LeftAlt) && input->GetKeyDown(eng::Key::Return))))
      renderer.SetFullscreen(!renderer.fullscreen());
    const auto now = std::chrono::steady_clock::now();
    delta = std::max(std::chrono::duration<double>(now - last).count(), 1e-4);
    last = now;
  }
}

void RunHeadless(eng::World& world, long frames, const std::function<bool()>& stop) {
  for (long i = 0; (frames == 0 || i < frames) && !world.quitRequested() && !stop(); ++i)
    world.Frame(kHeadlessFrameSeconds);
}

}  // namespace runtime
