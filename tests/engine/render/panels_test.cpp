// Panels without GL: component panels run every frame and take clicks from the input service.

#include "engine/panels/panels.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "panel_fixture.h"

namespace {

struct PanelWorld {
  eng::World world;
  eng::Input* input;
  eng::ScriptedInput* script;
  eng::Renderer* renderer;
  eng::Panels* panels;
  PanelWorld() {
    input = &world.AddService<eng::Input>(world);
    script =
        static_cast<eng::ScriptedInput*>(&input->AddSource(std::make_unique<eng::ScriptedInput>()));
    eng::RendererOptions o;
    o.width = 320;
    o.height = 240;
    renderer = &world.AddService<eng::Renderer>(world, o);
    panels = &world.AddService<eng::Panels>(world);
  }
};

TEST(Panels, PanelsRunForComponentsThatAskAndTakeAScriptedClick) {
  PanelWorld w;
  w.world.RunFrames(2);
  EXPECT_EQ(w.panels->panelsRun(), 0);
  auto* panel = w.world.CreateObject("Panel")->AddComponent<ButtonPanel>();
  w.world.RunFrames(3);
  EXPECT_EQ(panel->frames, 3);
  ASSERT_GT(panel->buttonMax.x, panel->buttonMin.x);
  // The button's centre in screen pixels (origin bottom left).
  const float cx = (panel->buttonMin.x + panel->buttonMax.x) / 2;
  const float cy = 240 - 1 - (panel->buttonMin.y + panel->buttonMax.y) / 2;
  const auto now = w.world.time().frameCount();
  w.script->PointerMove(now + 1, {cx, cy}).Tap(now + 2, {cx, cy});
  w.world.RunFrames(4);
  EXPECT_EQ(panel->clicks, 1);
  EXPECT_TRUE(w.panels->WantsPointer()) << "the pointer rests over the panel";
  // Away from the panel the game has the pointer.
  w.script->PointerMove(w.world.time().frameCount() + 1, {300, 20});
  w.world.RunFrames(2);
  EXPECT_FALSE(w.panels->WantsPointer());
  // A disabled component's panel does not run.
  panel->SetEnabled(false);
  const int before = panel->frames;
  w.world.RunFrames(2);
  EXPECT_EQ(panel->frames, before);
}

TEST(Panels, FramesVisitOnlyPanelHooksAndMakeNoImGuiFrameWhenNoneAsks) {
  PanelWorld w;
  // A scene of plain objects: no hook to visit, no panel frame.
  for (int i = 0; i < 20; ++i) w.world.CreateObject("Plain");
  w.world.RunFrames(3);
  EXPECT_EQ(w.panels->hooksVisited(), 0);
  EXPECT_EQ(w.panels->framesMade(), 0);
  // A hook that asks for nothing (the ad manager's debug panel switched off) is the one thing
  // a frame looks at, however large the scene.
  auto* panel = w.world.CreateObject("Panel")->AddComponent<ButtonPanel>();
  panel->on = false;
  w.world.RunFrames(4);
  EXPECT_EQ(w.panels->hooksVisited(), 4);
  EXPECT_EQ(w.panels->framesMade(), 0);
  EXPECT_EQ(panel->frames, 0);
  panel->on = true;
  w.world.RunFrames(2);
  EXPECT_EQ(w.panels->framesMade(), 2);
  EXPECT_EQ(panel->frames, 2);
}

TEST(Panels, ADestroyedHookIsNotVisited) {
  PanelWorld w;
  auto* panel = w.world.CreateObject("Panel")->AddComponent<ButtonPanel>();
  w.world.RunFrames(2);
  ASSERT_EQ(w.panels->framesMade(), 2);
  eng::Destroy(panel->gameObject());
  // Doomed, it is still freed only at the end of the frame: its panel no longer runs in it.
  w.world.RunFrames(1);
  EXPECT_EQ(w.panels->framesMade(), 2);
  EXPECT_TRUE(w.world.panelHooks().empty());
  const int64_t visited = w.panels->hooksVisited();
  w.world.RunFrames(3);
  EXPECT_EQ(w.panels->hooksVisited(), visited);
  EXPECT_EQ(w.panels->framesMade(), 2);
}

TEST(Panels, CodePanelsRunUntilRemoved) {
  PanelWorld w;
  int runs = 0;
  const int id = w.panels->AddPanel([&] {
    ++runs;
    ImGui::Text("帧 %d", runs);
  });
  w.panels->AddGlyphs("帧");
  w.world.RunFrames(3);
  EXPECT_EQ(runs, 3);
  w.panels->RemovePanel(id);
  w.world.RunFrames(2);
  EXPECT_EQ(runs, 3);
}

}  // namespace
