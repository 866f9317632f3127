#include "ui/scenario_mgr.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "framework/event_mgr.h"
#include "ui/game_groups.h"
#include "ui/loading_wnd.h"
#include "ui/ui_mgr.h"

namespace ui {

ENGINE_REGISTER(ScenarioMgr)

void ScenarioMgr::Reflect(eng::TypeBuilder<ScenarioMgr>& t) {
  t.Field("StartLoadTargetScene", &ScenarioMgr::StartLoadTargetScene)
      .Field("loadingWnd", &ScenarioMgr::loadingWnd)
      .Field("time", &ScenarioMgr::time);
}

void ScenarioMgr::SwitchScenario(ScenarioEnum _scenarioEnum,
                                 std::function<void()> _actionBeforeUnloadCurrentScene,
                                 std::function<void()> _actionAfterLoadNewScene) {
  Begin(static_cast<int>(_scenarioEnum), std::move(_actionBeforeUnloadCurrentScene),
        std::move(_actionAfterLoadNewScene));
}

void ScenarioMgr::SwitchToScene(int sceneIndex,
                                std::function<void()> _actionBeforeUnloadCurrentScene,
                                std::function<void()> _actionAfterLoadNewScene) {
  Begin(sceneIndex, std::move(_actionBeforeUnloadCurrentScene),
        std::move(_actionAfterLoadNewScene));
}

ScenarioEnum ScenarioMgr::KindOf(int sceneIndex) {
  // Negative indexes count as the start-up scene, for which SwitchGroups changes nothing.
  if (sceneIndex <= 0) return ScenarioEnum::Default;
  return sceneIndex == 1 ? ScenarioEnum::Menu : ScenarioEnum::Scene;
}

namespace {
/// The clock value the window stays up for at least (about 0.4 s: the clock runs at half speed).
constexpr float kShortestStay = 0.2f;

/// Shows or hides the registered group of type T; nothing when there is none (the in-game
/// group, for one, only comes with the first level played).
template <class T>
void ShowGroup(bool shown) {
  const auto it = UIMgr::groupDict().find(&T::StaticType());
  if (it == UIMgr::groupDict().end() || !it->second) return;
  if (shown)
    UIMgr::OpenGroup<T>();
  else
    UIMgr::CloseGroup<T>();
}
}  // namespace

void ScenarioMgr::SwitchGroups(ScenarioEnum kind) {
  if (kind == ScenarioEnum::Scene) {
    ShowGroup<InGameGroup>(true);
    ShowGroup<MenuGroup>(false);
  } else if (kind == ScenarioEnum::Menu) {
    ShowGroup<InGameGroup>(false);
    ShowGroup<MenuGroup>(true);
  }
}

void ScenarioMgr::LoadWithoutWindow(int sceneIndex) {
  world().LoadScene(sceneIndex);
}

void ScenarioGroups::OnSceneSwitched() {
  ScenarioMgr::SwitchGroups(ScenarioMgr::KindOf(world_.activeScene().buildIndex()));
}

bool ScenarioMgr::switching() const {
  const auto* routines = world().service<eng::Routines>();
  return routines && routines->IsRunning(routine_);
}

bool ScenarioMgr::busy() const {
  const LoadingWnd* wnd = loadingWnd.get();
  // The window outlasts the routine: Switch ends by calling OnHide, and the object stays active
  // until OnHideFinish deactivates it.
  return switching() || (wnd && wnd->gameObject()->activeInHierarchy());
}

void ScenarioMgr::Begin(int sceneIndex, std::function<void()> before, std::function<void()> after) {
  load_.reset();
  routine_ = eng::StartRoutine(this, Switch(sceneIndex, std::move(before), std::move(after)));
}

LoadingWnd* ScenarioMgr::MakeLoadingWnd() {
  eng::World& w = world();
  eng::GameObject* tmpl =
      w.assets().Exists(kLoadingWndPath) ? w.LoadTemplate(kLoadingWndPath) : nullptr;
  if (!tmpl) {
    eng::log::Info("没有找到LoadingWnd");
    return nullptr;
  }
  eng::GameObject* copy = w.Instantiate(tmpl);
  if (!copy) return nullptr;
  w.DontDestroyOnLoad(copy);
  auto* wnd = copy->GetComponent<LoadingWnd>();
  if (!wnd) eng::log::Error(std::string(kLoadingWndPath) + " has no LoadingWnd component");
  return wnd;
}

eng::Routine ScenarioMgr::Switch(int sceneIndex, std::function<void()> before,
                                 std::function<void()> after) {
  fw::EventMgr::CallEvent(fw::EventIDEnum::TransportStart);
  StartLoadTargetScene = false;
  if (before) before();
  if (!loadingWnd) loadingWnd = MakeLoadingWnd();
  time = 0;
  if (LoadingWnd* wnd = loadingWnd.get()) {
    eng::GameObject* object = wnd->gameObject();
    // A window still closing from the previous switch is active already: open it again.
    if (object->activeSelf())
      wnd->OnShow();
    else
      object->SetActive(true);
    wnd->Refresh(0);
  }
  // The window's open-finish gives the go-ahead; a window without an opening animation (or
  // no window at all) would never give it, so then there is nothing to wait for.
  while (!StartLoadTargetScene && loadingWnd && loadingWnd->anim) co_await eng::NextFrame();

  fw::EventMgr::CallEvent(fw::EventIDEnum::BeforeScenarioLoad);
  load_ = world().LoadSceneAsync(sceneIndex);
  const std::shared_ptr<eng::SceneLoadOperation> load = load_;
  // Once the scene is in, the label runs on from where it stood to 100 % by the end of the
  // window's shortest stay, so the window closes on 100 % (a failed load keeps the clock).
  float doneAt = -1.0f, shownAtDone = 0.0f;
  while (load) {
    if (load->isDone && time > kShortestStay) break;
    if (LoadingWnd* wnd = loadingWnd.get()) {
      if (!load->isDone || load->failed) {
        wnd->Refresh(time);
      } else {
        if (doneAt < 0.0f) {
          doneAt = time;
          shownAtDone = std::min(time, 1.0f);
        }
        const float part = (time - doneAt) / std::max(kShortestStay - doneAt, 1e-6f);
        wnd->Refresh(shownAtDone + (1.0f - shownAtDone) * std::min(part, 1.0f));
      }
    }
    time += world().time().deltaTime() * 0.5f;
    co_await eng::NextFrame();
  }
  if (LoadingWnd* wnd = loadingWnd.get(); wnd && load && !load->failed) wnd->Refresh(1.0f);

  if (!load || load->failed) {
    eng::log::Error("ScenarioMgr: scene " + std::to_string(sceneIndex) + " could not be loaded");
  } else {
    // The groups were switched when the scene became active (ScenarioGroups).
    fw::EventMgr::CallEvent(fw::EventIDEnum::AfterScenarioLoad);
    if (after) after();
  }
  if (LoadingWnd* wnd = loadingWnd.get()) wnd->OnHide();
}

}  // namespace ui
