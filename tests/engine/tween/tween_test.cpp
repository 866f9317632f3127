// Position tweens: duration on game time, easing, callbacks, several at once, and the end of a
// tween with its object.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/type_builder.h"
#include "tests/support/services_world.h"

namespace {

class TweenUser : public eng::Component {
  ENGINE_COMPONENT(TweenUser, eng::Component)

 public:
  std::vector<std::string> done;
  std::vector<int64_t> frames;
  void OnScoped() { Note("OnScoped"); }
  void Note(const std::string& what) {
    done.push_back(what);
    frames.push_back(world().time().frameCount());
  }
};

ENGINE_REGISTER(TweenUser)
void TweenUser::Reflect(eng::TypeBuilder<TweenUser>& t) {
  t.Method("OnScoped", &TweenUser::OnScoped);
}

void ExpectNear(const eng::Vec3& a, const eng::Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct Fixture : ::testing::Test {
  test::QuietLog quiet;
  test::ServicesWorld s;
  eng::GameObject* mover = s.world.CreateObject("Mover");
  TweenUser* user = s.world.CreateObject("User")->AddComponent<TweenUser>();
};

using Tweens = Fixture;

TEST_F(Tweens, CompleteOnceAfterTheirDurationOfGameTime) {
  s.world.time().SetTimeScale(0.7f);
  const eng::Vec3 target(3, 0, -6);
  eng::MoveTo(mover, target, 0.5f).OnComplete(user, "OnScoped");
  int frames = s.RunUntil([&] { return !user->done.empty(); }, 200);
  // 0.5 s of game time at 0.7: 43 frames, about 0.72 real seconds.
  EXPECT_EQ(frames, 43);
  EXPECT_NEAR(s.world.time().unscaledTimeAsDouble(), 43.0 / 60, 1e-9);
  ExpectNear(mover->transform().position(), target, 0);
  s.world.RunFrames(60);
  EXPECT_EQ(user->done, std::vector<std::string>{"OnScoped"});
  EXPECT_EQ(s.tweens.count(), 0);
}

TEST_F(Tweens, FollowTheirEaseWithQuadraticEaseOutByDefault) {
  struct Case {
    const char* name;
    bool useDefault;
    eng::Ease ease;
    float halfway;  // fraction of the way at half the duration
  };
  for (const Case& c : {Case{"default", true, eng::Ease::Linear, 0.75f},
                        Case{"OutQuad", false, eng::Ease::OutQuad, 0.75f},
                        Case{"Linear", false, eng::Ease::Linear, 0.5f},
                        Case{"InQuad", false, eng::Ease::InQuad, 0.25f},
                        Case{"InOutCubic", false, eng::Ease::InOutCubic, 0.5f}}) {
    SCOPED_TRACE(c.name);
    mover->transform().SetPosition(eng::Vec3(0));
    if (c.useDefault)
      eng::MoveTo(mover, eng::Vec3(8, 0, 0), 1.0f);
    else
      eng::MoveTo(mover, eng::Vec3(8, 0, 0), 1.0f, c.ease);
    s.world.RunFrames(30);  // 0.5 s
    EXPECT_NEAR(mover->transform().position().x, 8 * c.halfway, 1e-3f);
    s.world.RunFrames(30);
    EXPECT_FLOAT_EQ(mover->transform().position().x, 8);
  }
  // Every curve starts at 0 and ends at 1.
  for (int e = 0; e <= static_cast<int>(eng::Ease::InOutBounce); ++e) {
    EXPECT_FLOAT_EQ(eng::Evaluate(static_cast<eng::Ease>(e), 0), 0) << e;
    EXPECT_FLOAT_EQ(eng::Evaluate(static_cast<eng::Ease>(e), 1), 1) << e;
  }
}

TEST_F(Tweens, EndWithoutCallbackWhenTheObjectOrTheBoundComponentGoes) {
  // The object destroyed half-way: it stops where it was, no callback.
  eng::MoveTo(mover, eng::Vec3(10, 0, 0), 1.0f, eng::Ease::Linear).OnComplete(user, "OnScoped");
  s.world.RunFrames(30);
  eng::Destroy(mover);
  s.world.RunFrames(60);
  EXPECT_TRUE(user->done.empty());
  EXPECT_EQ(s.tweens.count(), 0);

  // The callback's component destroyed: the object still arrives, the callback does not run.
  eng::GameObject* other = s.world.CreateObject("Other");
  auto* watcher = s.world.CreateObject("Watcher")->AddComponent<TweenUser>();
  int ran = 0;
  eng::MoveTo(other, eng::Vec3(0, 4, 0), 0.25f).OnComplete(watcher, [&ran] { ++ran; });
  s.world.RunFrames(5);
  eng::Destroy(watcher->gameObject());
  s.world.RunFrames(30);
  EXPECT_EQ(ran, 0);
  ExpectNear(other->transform().position(), eng::Vec3(0, 4, 0));
}

TEST_F(Tweens, SeveralRunOnOneObjectAtOnce) {
  // As a rifle raised on its local position and lowered on its world position right after:
  // both run, the later one writes last, and both callbacks run when each completes.
  eng::GameObject* parent = s.world.CreateObject("Parent");
  parent->transform().SetPosition(eng::Vec3(0, 10, 0));
  mover->SetParent(parent, false);
  eng::MoveLocalTo(mover, eng::Vec3(0.3f, -1.036f, 2.67f), 0.5f).OnComplete(user, [this] {
    user->Note("raised");
  });
  s.world.RunFrames(6);
  const eng::Vec3 start(0, 10, 0);
  eng::TweenHandle lower = eng::MoveTo(mover, start, 0.15f);
  lower.OnComplete(user, [this] { user->Note("lowered"); });
  EXPECT_EQ(s.tweens.CountOf(mover), 2);
  s.world.RunFrames(10);  // the lowering ends in frame 15
  EXPECT_EQ(user->done, std::vector<std::string>{"lowered"});
  EXPECT_FALSE(lower.IsActive());
  s.world.RunFrames(20);  // the raise ends in frame 30
  EXPECT_EQ(user->done, (std::vector<std::string>{"lowered", "raised"}));
  EXPECT_EQ(user->frames, (std::vector<int64_t>{15, 30}));
  ExpectNear(mover->transform().localPosition(), eng::Vec3(0.3f, -1.036f, 2.67f));
}

TEST_F(Tweens, KillStopsWhereItIsOrCompletes) {
  eng::TweenHandle a = eng::MoveTo(mover, eng::Vec3(6, 0, 0), 1.0f, eng::Ease::Linear);
  a.OnComplete(user, "OnScoped");
  s.world.RunFrames(30);
  a.Kill();
  s.world.RunFrames(40);
  EXPECT_NEAR(mover->transform().position().x, 3, 1e-3f);
  EXPECT_TRUE(user->done.empty());

  eng::MoveTo(mover, eng::Vec3(0, 0, 9), 1.0f).OnComplete(user, "OnScoped");
  EXPECT_EQ(s.tweens.KillAll(mover, /*complete=*/true), 1);
  ExpectNear(mover->transform().position(), eng::Vec3(0, 0, 9));
  EXPECT_EQ(user->done, std::vector<std::string>{"OnScoped"});
}

}  // namespace
