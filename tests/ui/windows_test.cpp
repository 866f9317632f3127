// Windows and groups: registration by type, showing and hiding through the animation
// controller, groups across scene changes, and the placement root.

#include <gtest/gtest.h>

#include "engine/ui/animator.h"
#include "engine/ui/canvas.h"
#include "ui/game_groups.h"
#include "ui/ui_mgr.h"
#include "windows_world.h"

namespace {

using uitest::CountNotes;
using uitest::Notes;
using uitest::WindowsWorld;

// Scene build indices. The first scene brings the group that registers, the second a copy of that
// group, told apart by sorting order: 100 for the first, 500 for the copy.
constexpr int kGroups = 5;
constexpr int kGroupsAgain = 6;

// Null counts as not active, so a window that was never found also passes an EXPECT_FALSE. Tests
// that rely on a window being hidden should first make sure it exists. A window under a hidden
// group is inactive here too, even if its own switch is on.
bool Active(const eng::Component* c) {
  return c && c->gameObject()->activeInHierarchy();
}

TEST(Windows, AGroupRegistersItsWindowsAndShowsOnlyItsOpenList) {
  WindowsWorld w;
  w.Load(kGroups);
  auto* group = w.Get<uitest::TestGroup>();
  ASSERT_NE(group, nullptr);
  auto* shown = w.Get<uitest::TestShownWnd>();
  auto* animated = w.Get<uitest::TestAnimatedWnd>();
  auto* plain = w.Get<uitest::TestPlainWnd>();
  // Needed before the checks below: Active(nullptr) is false, so a missing window would pass as a
  // hidden one.
  ASSERT_TRUE(shown && animated && plain);

  EXPECT_EQ(group->windowArr.size(), 3u) << "inactive windows are collected too";
  for (const ui::UIWindowEntity* wnd :
       {static_cast<ui::UIWindowEntity*>(shown), static_cast<ui::UIWindowEntity*>(animated),
        static_cast<ui::UIWindowEntity*>(plain)})
    EXPECT_EQ(wnd->CurrentGroup(), group) << wnd->WindowName();
  EXPECT_TRUE(Active(shown));
  EXPECT_FALSE(Active(animated));
  EXPECT_FALSE(Active(plain)) << "a window outside the open list is hidden at start";
  EXPECT_TRUE(group->isVisible());

  // Priority 1 draws at 100, on its own layer; the in-game group's fixed priority 2 at 200.
  const auto* canvas = group->GetComponent<eng::ui::Canvas>();
  EXPECT_TRUE(canvas->overrideSorting);
  EXPECT_EQ(canvas->sortingOrder, 100);
  EXPECT_EQ(ui::InGameGroup().Priority(), 2);

  // The lookup goes by type alone, so getting this very object back shows the group registered it
  // although it was hidden at start.
  EXPECT_EQ(ui::UIMgr::OpenWnd<uitest::TestPlainWnd>(), plain);
  EXPECT_EQ(group->gameObject()->scene(), &w.world.persistentScene())
      << "kept across scene changes";
}

TEST(Windows, OpeningPlaysTheShowAnimationAndReportsWhenItEnds) {
  WindowsWorld w;
  w.Load(kGroups);
  auto* wnd = w.Get<uitest::TestAnimatedWnd>();
  // The counts below are totals since this point, so notes left by loading the scene must go
  // first.
  Notes().clear();

  // Hidden window of a shown group: OnShow runs directly and again through activation.
  EXPECT_EQ(ui::UIMgr::OpenWnd<uitest::TestAnimatedWnd>(), wnd);
  EXPECT_EQ(CountNotes("Animated show"), 2);
  EXPECT_TRUE(Active(wnd));
  EXPECT_TRUE(wnd->Visible());

  w.Frames(11);  // 0.18 s into the 0.2 s clip
  EXPECT_EQ(CountNotes("Animated open-finish"), 0) << "not before the clip has ended";
  // Frame 14 is about 0.23 s, past the end of the 0.2 s clip.
  w.Frames(3);
  EXPECT_EQ(CountNotes("Animated open-finish"), 1);
  w.Frames(2);
  EXPECT_FALSE(wnd->anim->enabled()) << "the resting state disables the controller";

  // Closing: still up while "OnHide" plays (0.15 s), then deactivated by the hide-finish.
  EXPECT_EQ(ui::UIMgr::CloseWnd<uitest::TestAnimatedWnd>(), wnd);
  // The resting state had switched the controller off, so closing has to switch it on again or the
  // hide clip could not play.
  EXPECT_TRUE(wnd->anim->enabled());
  // 8 frames are 0.13 s, short of the 0.15 s clip; the 3 after them bring it to 0.18 s.
  w.Frames(8);
  EXPECT_TRUE(Active(wnd));
  EXPECT_EQ(CountNotes("Animated hide-finish"), 0);
  w.Frames(3);
  EXPECT_EQ(CountNotes("Animated hide-finish"), 1);
  EXPECT_FALSE(Active(wnd));
  EXPECT_FALSE(wnd->Visible());

  // Opened again, it plays from the start.
  ui::UIMgr::OpenWnd<uitest::TestAnimatedWnd>();
  w.Frames(14);
  // The notes were not cleared in between, so 2 means one finish for each opening.
  EXPECT_EQ(CountNotes("Animated open-finish"), 2);
}

TEST(Windows, AWindowWithoutControllerShowsAndHidesAtOnce) {
  WindowsWorld w;
  w.Load(kGroups);
  auto* wnd = w.Get<uitest::TestPlainWnd>();
  ui::UIMgr::OpenWnd<uitest::TestPlainWnd>();
  EXPECT_TRUE(Active(wnd));
  ui::UIMgr::CloseWnd<uitest::TestPlainWnd>();
  EXPECT_FALSE(Active(wnd)) << "deactivated in the call";
  // Half a second, longer than either clip of the animated window, so a finish reported late would
  // show up too.
  w.Frames(30);
  EXPECT_EQ(CountNotes("Plain open-finish"), 0);
}

TEST(Windows, AnUnregisteredTypeIsLoggedByNameAndNothingChanges) {
  WindowsWorld w;
  w.Load(kGroups);
  eng::LogCapture log;
  EXPECT_EQ(ui::UIMgr::CloseWnd<uitest::NeverPlacedWnd>(), nullptr);
  EXPECT_EQ(ui::UIMgr::OpenWnd<uitest::NeverPlacedWnd>(), nullptr);
  EXPECT_EQ(ui::UIMgr::OpenGroup<ui::MenuGroup>(), nullptr);
  // One line from the close and one from the open.
  EXPECT_EQ(log.Count("当前不包含 NeverPlacedWnd"), 2);
  EXPECT_TRUE(log.Contains("当前不包含 MenuGroup", eng::LogLevel::Info));
  EXPECT_TRUE(Active(w.Get<uitest::TestShownWnd>()));
}

TEST(Windows, ShowingAGroupAgainShowsExactlyItsOpenList) {
  WindowsWorld w;
  w.Load(kGroups);
  auto* group = w.Get<uitest::TestGroup>();
  // Opens both windows outside the open list, so that showing the group again can be told from
  // restoring whatever was open last.
  ui::UIMgr::OpenWnd<uitest::TestPlainWnd>();
  ui::UIMgr::OpenWnd<uitest::TestAnimatedWnd>();
  // 0.33 s, enough for the 0.2 s show clip to end before the group is closed.
  w.Frames(20);

  EXPECT_EQ(ui::UIMgr::CloseGroup<uitest::TestGroup>(), group);
  EXPECT_FALSE(group->gameObject()->activeSelf());
  for (const auto& ref : group->windowArr) EXPECT_FALSE(ref->Visible()) << ref->WindowName();

  EXPECT_EQ(ui::UIMgr::OpenGroup<uitest::TestGroup>(), group);
  EXPECT_TRUE(Active(w.Get<uitest::TestShownWnd>()));
  EXPECT_FALSE(Active(w.Get<uitest::TestAnimatedWnd>())) << "opened in between, not in the list";
  EXPECT_FALSE(Active(w.Get<uitest::TestPlainWnd>()));
}

TEST(Windows, AGroupMetAgainInALaterSceneDestroysItsCopy) {
  WindowsWorld w;
  w.Load(kGroups);
  auto* group = w.Get<uitest::TestGroup>();
  auto* shown = w.Get<uitest::TestShownWnd>();
  w.Load(kGroupsAgain);
  w.Frames(1);
  // Proves the second scene did load; without it, the missing copy below could just mean that
  // nothing was loaded.
  EXPECT_NE(w.Find("Marker Again"), nullptr);
  EXPECT_EQ(w.Find("Group Copy"), nullptr) << "the copy went with its whole object";
  EXPECT_EQ(w.world.FindObjectsOfType<uitest::TestGroup>(true).size(), 1u);
  ASSERT_NE(w.Get<uitest::TestGroup>(), nullptr);
  EXPECT_EQ(w.Get<uitest::TestGroup>(), group) << "the first group survived the scene change";
  // Still the first group's 100, not the copy's 500.
  EXPECT_EQ(group->GetComponent<eng::ui::Canvas>()->sortingOrder, 100);
  // The type still leads to the first group's window, so the copy neither replaced nor removed the
  // registration on its way out.
  EXPECT_EQ(ui::UIMgr::CloseWnd<uitest::TestShownWnd>(), shown);
}

TEST(Windows, AGoneGroupLetsItsTypesGo) {
  WindowsWorld w;
  w.Load(kGroups);
  eng::GameObject* first = w.Get<uitest::TestGroup>()->gameObject();
  // The group lives in the persistent scene, so loading another scene would not remove it; it has
  // to be destroyed by hand.
  eng::Destroy(first);
  w.Frames(1);
  {
    eng::LogCapture log;
    EXPECT_EQ(ui::UIMgr::OpenWnd<uitest::TestShownWnd>(), nullptr);
    EXPECT_TRUE(log.Contains("当前不包含 TestShownWnd"));
  }
  // The dictionary is keyed by the address of the type object. Either an empty dictionary or one
  // without this key will do, since other windows may stay registered.
  EXPECT_TRUE(ui::UIMgr::windowDict().empty() ||
              !ui::UIMgr::windowDict().contains(&uitest::TestShownWnd::StaticType()));
  // A new copy of the group registers afresh.
  w.Load(kGroupsAgain);
  w.Frames(1);
  auto* copy = w.Get<uitest::TestGroup>();
  ASSERT_NE(copy, nullptr);
  // With the first group gone, the copy is kept and draws at its own order.
  EXPECT_EQ(copy->GetComponent<eng::ui::Canvas>()->sortingOrder, 500);
  EXPECT_EQ(ui::UIMgr::OpenWnd<uitest::TestShownWnd>(), w.Get<uitest::TestShownWnd>());
}

TEST(Windows, AnimResetTakesOrAddsAController) {
  WindowsWorld w;
  w.Load(kGroups);
  auto* animated = w.Get<uitest::TestAnimatedWnd>();
  auto* plain = w.Get<uitest::TestPlainWnd>();
  eng::LogCapture log;
  animated->AnimReset();
  EXPECT_TRUE(log.Contains("TestAnimatedWnd_Anim_已经初始化", eng::LogLevel::Info));
  // This window starts without a controller, so the one found below was added by the call.
  plain->AnimReset();
  ASSERT_TRUE(plain->anim);
  EXPECT_EQ(plain->anim.get(), plain->GetComponent<eng::ui::Animator>());
}

TEST(Windows, ThePlacementRootIsMadeOnceAndKeptAcrossScenes) {
  WindowsWorld w;
  w.Load(0);
  eng::GameObject* root = ui::UIMgr::RootCanvas();
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root->GetComponent<eng::ui::Canvas>(), nullptr);
  EXPECT_EQ(ui::UIMgr::RootCanvas(), root);
  w.Load(1);
  EXPECT_EQ(ui::UIMgr::RootCanvas(), root) << "kept across the scene change";
  // No frame runs between the destroy and the next request, so a destroyed root must count as gone
  // at once and not be handed out again.
  eng::Destroy(root);
  eng::GameObject* again = ui::UIMgr::RootCanvas();
  EXPECT_NE(again, nullptr);
  EXPECT_NE(again, root);
}

}  // namespace
