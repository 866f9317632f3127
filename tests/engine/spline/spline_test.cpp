// Spline paths and followers.

#include "engine/spline/spline.h"

#include <gtest/gtest.h>

#include "tests/support/services_world.h"

namespace {

// Checks spline paths by distance along them, and the followers that walk them, in a simulated
// world stepping 1/60 s per frame. The tests build paths from points, or load a scene that holds
// some, and then compare lengths, points and directions, or run frames and check where a follower
// has got to. Expected positions follow from speed times frames / 60, so 60 frames at 2 m/s are 2
// m.
void ExpectNear(const eng::Vec3& a, const eng::Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct Fixture : ::testing::Test {
  test::QuietLog quiet;
  test::ServicesWorld s;

  eng::SplinePath* MakePath(std::vector<eng::Vec3> points, bool smooth, bool closed = false) {
    auto* p = s.world.CreateObject("Path")->AddComponent<eng::SplinePath>();
    p->points = std::move(points);
    p->smooth = smooth;
    p->closed = closed;
    return p;
  }
  eng::SplineFollower* MakeFollower(eng::SplinePath* path, float speed, eng::SplineWrap wrap) {
    auto* f = s.world.CreateObject("Walker")->AddComponent<eng::SplineFollower>();
    f->path = path;
    f->speed = speed;
    f->wrapMode = wrap;
    return f;
  }
};

using Spline = Fixture;

TEST_F(Spline, StraightAndSmoothPathsGoThroughTheirPoints) {
  eng::SplinePath* straight = MakePath({{0, 0, 0}, {3, 0, 0}, {3, 0, 4}}, false);
  EXPECT_FLOAT_EQ(straight->length(), 7);
  // 3 m use up the first leg, which leaves 2 m along the second, towards +Z.
  ExpectNear(straight->PointAt(5), eng::Vec3(3, 0, 2));
  ExpectNear(straight->PointAt(-1), eng::Vec3(0, 0, 0));  // clamped on an open path
  ExpectNear(straight->PointAt(99), eng::Vec3(3, 0, 4));
  ExpectNear(straight->DirectionAt(1), eng::Vec3(1, 0, 0));
  ExpectNear(straight->DirectionAt(6), eng::Vec3(0, 0, 1));

  const std::vector<eng::Vec3> pts{{0, 0, 0}, {4, 0, 2}, {8, 0, 0}, {12, 0, 3}};
  eng::SplinePath* smooth = MakePath(pts, true);
  EXPECT_GT(smooth->length(), straight->length());
  ExpectNear(smooth->PointAt(0), pts.front());
  ExpectNear(smooth->PointAt(smooth->length()), pts.back());
  // Every inner point lies on the curve.
  for (const eng::Vec3& p : pts) {
    float best = 1e9f;
    // Samples lie 0.01 apart, so one falls within about 0.005 of an inner point and the last falls
    // less than about 0.01 short of the end; a curve that misses a point by more fails.
    for (float d = 0; d <= smooth->length(); d += 0.01f)
      best = std::min(best, glm::length(smooth->PointAt(d) - p));
    EXPECT_LT(best, 0.01f);
  }

  // A closed path wraps: its length includes the way back, and distances go round.
  eng::SplinePath* loop = MakePath({{0, 0, 0}, {4, 0, 0}, {4, 0, 3}}, false, true);
  // 4 + 3 along the given legs plus 5 back to the start.
  EXPECT_FLOAT_EQ(loop->length(), 12);
  // 13 - 12 leaves 1 m on a second round; -1 below likewise becomes 11.
  ExpectNear(loop->PointAt(13), eng::Vec3(1, 0, 0));
  ExpectNear(loop->PointAt(-1), loop->PointAt(11));
}

TEST_F(Spline, FollowerStopsWhenItsSwitchIsOffAndGoesOnFromTheSamePlace) {
  eng::SplinePath* path = MakePath({{0, 0, 0}, {20, 0, 0}}, false);
  eng::SplineFollower* f = MakeFollower(path, 2, eng::SplineWrap::Once);
  eng::GameObject* walker = f->gameObject();
  s.world.RunFrames(60);  // the first frame places it at the start and moves it
  EXPECT_NEAR(walker->transform().position().x, 2, 1e-3f);
  f->SetAutoFollow(false);
  s.world.RunFrames(60);
  EXPECT_NEAR(walker->transform().position().x, 2, 1e-3f);
  f->SetAutoFollow(true);
  s.world.RunFrames(30);
  // 30 frames add 1 m to the 2 m kept; had the time spent switched off counted, x would be 5.
  EXPECT_NEAR(walker->transform().position().x, 3, 1e-3f);
  // It faces the way it goes (+X).
  ExpectNear(walker->transform().forward(), eng::Vec3(1, 0, 0));
}

TEST_F(Spline, WrapModesDecideWhatHappensAtTheEnd) {
  struct Case {
    const char* name;
    eng::SplineWrap wrap;
    float x;  // after 7 s at 2 m/s on a 10 m path
    int heading;
  };
  // Each follower has 14 m to walk on a 10 m path: Once stays at 10, Loop starts over and reaches
  // 14 - 10 = 4, and PingPong turns back to 10 - 4 = 6 with its heading reversed.
  for (const Case& c :
       {Case{"Once", eng::SplineWrap::Once, 10, 1}, Case{"Loop", eng::SplineWrap::Loop, 4, 1},
        Case{"PingPong", eng::SplineWrap::PingPong, 6, -1}}) {
    SCOPED_TRACE(c.name);
    eng::SplinePath* path = MakePath({{0, 0, 0}, {10, 0, 0}}, false);
    eng::SplineFollower* f = MakeFollower(path, 2, c.wrap);
    s.world.RunFrames(7 * 60);
    EXPECT_NEAR(f->transform().position().x, c.x, 1e-2f);
    EXPECT_EQ(f->heading(), c.heading);
    if (c.wrap == eng::SplineWrap::PingPong)
      ExpectNear(f->transform().forward(), eng::Vec3(-1, 0, 0));
    eng::Destroy(path->gameObject());
    eng::Destroy(f->gameObject());
  }
}

TEST(SplineFiles, PathsAndFollowersComeFromSceneFiles) {
  test::QuietLog quiet;
  test::ServicesWorld s({SCOPESHOT_FIXTURES, 1});
  ASSERT_TRUE(s.world.LoadSceneList("scenes"));
  ASSERT_TRUE(s.world.LoadSceneNow(s.world.SceneIndexOf("Walkers")));
  auto* walker = s.world.Find("Walker")->GetComponent<eng::SplineFollower>();
  auto* loner = s.world.Find("Loner")->GetComponent<eng::SplineFollower>();
  ASSERT_TRUE(walker && loner);
  EXPECT_EQ(walker->wrapMode, eng::SplineWrap::PingPong);
  // Walker follows the path on another object, Route, while Loner follows the one on its own
  // object.
  EXPECT_EQ(walker->ActivePath(), s.world.Find("Route")->GetComponent<eng::SplinePath>());
  EXPECT_EQ(loner->ActivePath(), s.world.Find("Loner")->GetComponent<eng::SplinePath>());
  s.world.RunFrames(60);
  EXPECT_NEAR(walker->transform().position().x, 3, 1e-3f);  // from 1 m, 2 m/s
  // The loner's switch is off: it stays where the file put it.
  ExpectNear(loner->transform().position(), eng::Vec3(0));
  loner->Call("SetAutoFollow", "");  // a flag operation needs a flag: refused
  // The refused call leaves the switch as it was, off.
  EXPECT_FALSE(loner->autoFollow);
}

}  // namespace
