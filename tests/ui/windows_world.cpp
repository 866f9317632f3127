/*
 * Sets up the world the window tests run in and keeps one list of notes, shared by the whole
 * process, that the test windows append to from their callbacks. A test builds a WindowsWorld,
 * loads a fixture scene, runs frames and counts notes.
 */
#include "windows_world.h"

#include <algorithm>

#include "engine/core/type_builder.h"

namespace uitest {

std::vector<std::string>& Notes() {
  static std::vector<std::string> notes;
  return notes;
}

// Compares whole strings, so a note must be spelled as the callbacks below build it: window name,
// one space, event.
int CountNotes(const std::string& note) {
  return static_cast<int>(std::count(Notes().begin(), Notes().end(), note));
}

ENGINE_REGISTER(NotingWnd)
ENGINE_REGISTER(TestShownWnd)
ENGINE_REGISTER(TestAnimatedWnd)
ENGINE_REGISTER(TestPlainWnd)
ENGINE_REGISTER(TestMenuWnd)
ENGINE_REGISTER(TestInGameWnd)
ENGINE_REGISTER(NeverPlacedWnd)
ENGINE_REGISTER(TestGroup)

void NotingWnd::Reflect(eng::TypeBuilder<NotingWnd>&) {}
void TestShownWnd::Reflect(eng::TypeBuilder<TestShownWnd>&) {}
void TestAnimatedWnd::Reflect(eng::TypeBuilder<TestAnimatedWnd>&) {}
void TestPlainWnd::Reflect(eng::TypeBuilder<TestPlainWnd>&) {}
void TestMenuWnd::Reflect(eng::TypeBuilder<TestMenuWnd>&) {}
void TestInGameWnd::Reflect(eng::TypeBuilder<TestInGameWnd>&) {}
void NeverPlacedWnd::Reflect(eng::TypeBuilder<NeverPlacedWnd>&) {}
void TestGroup::Reflect(eng::TypeBuilder<TestGroup>&) {}

void NotingWnd::OnShow() {
  // Noted before the base call, so notes made during the base's work come after this one.
  Notes().push_back(WindowName() + " show");
  UIWindowEntity::OnShow();
}
void NotingWnd::OnOpenFinish() {
  Notes().push_back(WindowName() + " open-finish");
}
void NotingWnd::OnHideFinish() {
  Notes().push_back(WindowName() + " hide-finish");
  UIWindowEntity::OnHideFinish();
}

WindowsWorld::WindowsWorld(const std::string& assetsRoot, int width, int height)
    : world({assetsRoot.empty() ? testsupport::MergedAssetsRoot("ui", SCOPESHOT_FIXTURES)
                                : assetsRoot,
             1}) {
  services = testsupport::InstallLevelServices(world, width, height);
  adverts = &world.AddService<FakeAdverts>();
  world.ExposeAs<ui::AdvertPort>(*adverts);
  if (assetsRoot.empty()) {
    // EXPECT rather than ASSERT, because ASSERT returns and a constructor cannot hold that;
    // construction goes on after a failure.
    EXPECT_TRUE(world.LoadSceneList("Fixtures/scenes"));
  }
  // Last, so notes made during set-up are dropped too.
  Notes().clear();
}

// A failed ASSERT leaves only this function; the calling test carries on.
void WindowsWorld::Load(int index) {
  ASSERT_TRUE(world.LoadSceneNow(index));
}

}  // namespace uitest
