/*
 * Runs three frames in a default World and expects frameCount 3.
 */
#include <gtest/gtest.h>
#include "engine/core/world.h"
TEST(Smoke, World) { eng::World w; w.RunFrames(3); EXPECT_EQ(w.time().frameCount(), 3); }
