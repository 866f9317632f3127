// The window animation controller: the ready "OnShow" and "OnHide" clips, state-enter
// behaviours that run when a clip ends, copies of windows with their behaviours, disabled
// controllers, clips on a child, and the file errors of states.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "ui_fixture.h"

namespace {

using eng::Vec2;
using namespace uitest;

// Plays clips on windows instantiated from the "UI/Window" template and checks, frame by frame,
// the current state, what the clips write (alpha, scale, position) and the counters of the state
// behaviours. Play only files a request: it shows in pendingState until a frame of an enabled
// controller makes it currentState, so a test has to run a frame before it looks at the clip. A
// clip that ends either leads on to a next state, whose behaviours then run, or holds its last
// pose. The last test needs no window and loads broken files through a world of its own.
struct WindowScene : UiWorld {
  eng::GameObject* canvas = nullptr;
  WindowScene() {
    canvas = MakeCanvas(world, "Canvas");
    Frames(1);
  }
  eng::GameObject* Open() {
    eng::GameObject* tpl = world.LoadTemplate("UI/Window");
    EXPECT_NE(tpl, nullptr);
    return world.Instantiate(tpl, canvas);
  }
};

// Looks at the first behaviour only. Null means an unknown state, a state without behaviours, or a
// first behaviour of another type.
CountEnter* BehaviourOf(eng::ui::Animator* a, const std::string& state) {
  eng::ui::AnimatorState* s = a->FindState(state);
  return s && !s->behaviours.items.empty() ? dynamic_cast<CountEnter*>(s->behaviours.items[0].get())
                                           : nullptr;
}

TEST(UiAnimator, StateEnterBehaviourRunsWhenTheOnShowClipEndsNotBefore) {
  WindowScene s;
  eng::GameObject* wnd = s.Open();
  auto* anim = wnd->GetComponent<eng::ui::Animator>();
  s.Frames(1);
  EXPECT_EQ(anim->currentState(), "Empty");
  anim->Play("OnShow");
  s.Frames(1);
  // Taken after the frame that entered OnShow, while alpha is still 0, so elapsed covers the clip
  // alone.
  const double start = s.world.time().timeAsDouble();
  auto* group = wnd->GetComponent<eng::ui::CanvasGroup>();  // added by the alpha curve
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(anim->currentState(), "OnShow");
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_NEAR(wnd->transform().localScale().x, 0.9f, 1e-5f);
  CountEnter* shown = BehaviourOf(anim, "Shown");
  ASSERT_NE(shown, nullptr);
  float lastAlpha = 0.0f;
  int frames = 0;
  // The clip needs about 12 frames; the limit of 100 ends the loop if the state never changes, and
  // the assertion after it then fails.
  while (anim->currentState() == "OnShow" && frames < 100) {
    EXPECT_EQ(shown->entered, 0) << "after " << frames << " frames";
    EXPECT_GE(group->alpha, lastAlpha);
    lastAlpha = group->alpha;
    s.Frames(1);
    ++frames;
  }
  ASSERT_EQ(anim->currentState(), "Shown");
  EXPECT_EQ(shown->entered, 1);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_FLOAT_EQ(wnd->transform().localScale().x, 1.0f);
  const double elapsed = s.world.time().timeAsDouble() - start;
  EXPECT_GE(elapsed, 0.2 - 1e-4);
  // States change only on a frame, so the clip may overrun its 0.2 s by up to one frame.
  EXPECT_LE(elapsed, 0.2 + 1.0 / 60 + 1e-6);
  // Staying in Shown must not run the enter behaviour again.
  s.Frames(10);
  EXPECT_EQ(shown->entered, 1);

  anim->Play("OnHide");
  s.Frames(12);
  EXPECT_EQ(anim->currentState(), "Hidden");
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_EQ(LogText(), "shown entered | hidden entered");
}

TEST(UiAnimator, CopiesOfAWindowCarryTheirOwnBehavioursPointingIntoTheCopy) {
  WindowScene s;
  eng::GameObject* a = s.Open();
  eng::GameObject* b = s.Open();
  auto* animA = a->GetComponent<eng::ui::Animator>();
  auto* animB = b->GetComponent<eng::ui::Animator>();
  // A shared behaviour would hold one target and one count for both windows. Two nulls compare
  // equal, so they fail here as well.
  ASSERT_NE(BehaviourOf(animA, "Shown"), BehaviourOf(animB, "Shown"));
  animA->Play("OnShow");
  animB->Play("OnShow");
  s.Frames(20);
  EXPECT_EQ(BehaviourOf(animA, "Shown")->lastTarget, a->Find("Body"));
  EXPECT_EQ(BehaviourOf(animB, "Shown")->lastTarget, b->Find("Body"));
  // The template's own behaviour never ran.
  auto* tpl = s.world.LoadTemplate("UI/Window")->GetComponent<eng::ui::Animator>();
  EXPECT_EQ(BehaviourOf(tpl, "Shown")->entered, 0);
}

TEST(UiAnimator, DisabledControllerKeepsItsRequestAndDoesNotAdvance) {
  WindowScene s;
  eng::GameObject* wnd = s.Open();
  auto* anim = wnd->GetComponent<eng::ui::Animator>();
  s.Frames(1);
  anim->Play("OnShow");
  anim->SetEnabled(false);
  // 30 frames are 0.5 s, more than twice the clip's length, so an advancing controller would
  // already be in Shown.
  s.Frames(30);
  EXPECT_EQ(anim->currentState(), "Empty");
  EXPECT_EQ(anim->pendingState(), "OnShow");
  anim->SetEnabled(true);
  s.Frames(1);
  EXPECT_EQ(anim->currentState(), "OnShow");
  // Inactive object: no progress either.
  wnd->SetActive(false);
  s.Frames(30);
  EXPECT_EQ(anim->currentState(), "OnShow");
  EXPECT_EQ(BehaviourOf(anim, "Shown")->entered, 0);
  wnd->SetActive(true);
  s.Frames(20);
  EXPECT_EQ(anim->currentState(), "Shown");
}

TEST(UiAnimator, ClipMovesAChildAndStaysAtItsEndWithoutANextState) {
  WindowScene s;
  eng::GameObject* wnd = s.Open();
  auto* anim = wnd->GetComponent<eng::ui::Animator>();
  auto* body = wnd->Find("Body")->GetComponent<eng::ui::RectTransform>();
  anim->Play("Slide");
  s.Frames(1);
  EXPECT_FLOAT_EQ(body->anchoredPosition().y, -40.0f);
  s.Frames(15);  // 0.25 s
  EXPECT_NEAR(body->anchoredPosition().y, -20.0f, 1e-3f);
  // One more second, well past the end: the body must keep its last position and neither loop nor
  // spring back.
  s.Frames(60);
  EXPECT_EQ(anim->currentState(), "Slide");
  EXPECT_FLOAT_EQ(body->anchoredPosition().y, 0.0f);
  // The move shows on the screen: window centre (100, 150), body 40 below it at the start.
  EXPECT_NEAR(wnd->Find("Body")->transform().position().y, 150.0f, 1e-3f);
}

TEST(UiAnimator, UnknownStateIsReportedAndIgnored) {
  WindowScene s;
  eng::GameObject* wnd = s.Open();
  auto* anim = wnd->GetComponent<eng::ui::Animator>();
  // Has to exist before Play, which logs the warning during the call, with no frame run.
  eng::LogCapture log;
  anim->Play("Nope");
  EXPECT_TRUE(log.Contains("no state \"Nope\"", eng::LogLevel::Warning));
  EXPECT_EQ(anim->pendingState(), "");
}

TEST(UiAnimator, BadStatesInAFileFailTheLoadNamingTheField) {
  struct Case {
    const char* states;
    const char* message;
  };
  const Case cases[] = {
      {R"([{"name": "A", "behaviours": [{"type": "NoSuchBehaviour"}]}])",
       "\"NoSuchBehaviour\" is not a state behaviour"},
      {R"([{"name": "A", "behaviours": [{"type": "Image"}]}])",
       "\"Image\" is not a state behaviour"},
      {R"([{"name": "A", "behaviours": [{"type": "CountEnter", "lable": "x"}]}])", "lable"},
      {R"([{"name": "A", "clip": {"curves": [{"property": "colour", "keys": [[0, 1]]}]}}])",
       "colour"},
      {R"([{"name": "A", "clip": {"preset": "Bounce"}}])", "Bounce"},
  };
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ui_anim_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  eng::World world(eng::WorldOptions{dir.string(), 1});
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.states);
    const std::string name = "Bad" + std::to_string(n++);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadTemplate reads it.
    std::ofstream(dir / (name + ".json"))
        << R"({"name": "W", "components": [{"type": "Animator", "states": )" << c.states << "}]}";
    std::string error;
    // The checks in this loop are EXPECT, not ASSERT, so a failing case still lets the others run
    // and the folder be removed.
    EXPECT_EQ(world.assets().LoadTemplate(name, error), nullptr);
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_NE(error.find("Animator.states[0]"), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
