// The interface works and the World tears down cleanly whatever the order in which the UI
// system, the Input service and the Renderer were added.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "ui_fixture.h"

namespace {

using namespace uitest;

// The enumerator order matters: std::array compares lexicographically, so Ui, Input, Renderer is
// the sorted arrangement from which next_permutation starts.
enum class Svc { Ui, Input, Renderer };

std::string NameOf(const std::array<Svc, 3>& order) {
  std::string out;
  for (Svc s : order) out += s == Svc::Ui ? "ui " : s == Svc::Input ? "input " : "renderer ";
  return out;
}

TEST(UiServiceOrder, PointerEventsAndDrawingInEveryOrderOfAddition) {
  std::array<Svc, 3> order{Svc::Ui, Svc::Input, Svc::Renderer};  // sorted: first permutation
  const eng::Color red{1, 0, 0, 1};
  // The body runs before the first permutation step, so the starting order is tested too.
  // next_permutation returns false once it wraps round to the sorted order, which gives 3! = 6
  // passes.
  do {
    SCOPED_TRACE(NameOf(order));
    Log().clear();
    // Local to the pass, so its destructor runs for every order and teardown is tested along with
    // use.
    eng::World world(eng::WorldOptions{SCOPESHOT_FIXTURES, 1});
    eng::ScriptedInput* script = nullptr;
    eng::Renderer* renderer = nullptr;
    for (Svc s : order) {
      if (s == Svc::Ui) {
        world.AddService<eng::ui::UiSystem>(world);
      } else if (s == Svc::Input) {
        auto& input = world.AddService<eng::Input>(world);
        // The downcast holds because the source handed over is a ScriptedInput; script does not
        // own it.
        script = static_cast<eng::ScriptedInput*>(
            &input.AddSource(std::make_unique<eng::ScriptedInput>()));
      } else {
        eng::RendererOptions o;
        o.width = 200;
        o.height = 300;
        renderer = &world.AddService<eng::Renderer>(world, o);
      }
    }
    renderer->SetDrawUnseenFrames(true);  // the frame's own quads are counted
    eng::GameObject* canvas = MakeCanvas(world, "Canvas");
    MakeImage(canvas, "Pad", {60, 60}, {0, 0}, red)->AddComponent<Recorder>();

    // The press falls in the next frame and the release one frame later, so three frames cover
    // both.
    script->Tap(world.time().frameCount() + 1, {100, 150});
    world.RunFrames(3);
    EXPECT_EQ(LogText(), "Pad down | Pad up | Pad click 1");
    EXPECT_GT(renderer->lastStats().overlayQuads, 0) << "the frame drew the canvas";
    const eng::Image image = renderer->RenderImage();
    EXPECT_TRUE(ColorNear(image.PixelAt(100, 150), red));
    EXPECT_FALSE(ColorNear(image.PixelAt(10, 10), red));
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
