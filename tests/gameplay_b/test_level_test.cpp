// The test level played through its controls: the joystick turns the view, the buttons raise,
// fire and lower the rifle.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/spline/spline.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/enemy.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/joystick_control.h"
#include "gameplay/main_camera.h"
#include "gameplay/sniper_holder.h"
#include "gameplay/soundmanager.h"
#include "tests/gameplay_b/fixture.h"

namespace {

class TestLevel : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so tests may use rifle and view without
  // checking them for null.
  void SetUp() override {
    ASSERT_TRUE(game.Load("Scenes/TestLevel"));
    game.Run(2);
    rifle = game.world.FindObjectOfType<gameplay::SniperHolder>();
    ASSERT_NE(rifle, nullptr);
    view = game.world.FindObjectOfType<gameplay::MainCamera>();
    ASSERT_NE(view, nullptr);
  }

  gptest::Game game;
  gameplay::SniperHolder* rifle = nullptr;
  gameplay::MainCamera* view = nullptr;
};

TEST_F(TestLevel, StartsWithTheRifleLoweredAndEveryPieceInPlace) {
  // The capture begins after SetUp, so what was logged while the scene loaded is not counted, only
  // the five frames below.
  eng::LogCapture log;
  game.Run(5);
  EXPECT_FALSE(rifle->ScopeOverlay->activeSelf());
  EXPECT_TRUE(rifle->ScopeBtn->activeSelf());
  EXPECT_TRUE(rifle->characters);
  // Leaving out the first letter matches both "Error" and "error".
  EXPECT_EQ(log.Count("rror"), 0) << log.Text();
}

}  // namespace
