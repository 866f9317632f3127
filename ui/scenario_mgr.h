#pragma once
/// Switching scenes behind the loading window.
///
///   ui::ScenarioMgr::Instance()->SwitchScenario(ui::ScenarioEnum::Menu);
///
/// The switch runs as a routine on the manager, which is kept across scene changes, so it goes
/// on through the change:
///  1. raise TransportStart; clear the go-ahead `StartLoadTargetScene`; run the before-callback;
///  2. make the loading window on the first switch (template "UI/Wnds/LoadingWnd", kept across
///     scene changes; "没有找到LoadingWnd" when it is missing), reset the clock `time` to 0, show
///     the window and set its label to 0 %;
///  3. wait until the window's opening animation has finished (its open-finish gives the
///     go-ahead); without a window, or one without an animation controller, there is nothing
///     to wait for;
///  4. raise BeforeScenarioLoad and load the scene in the background;
///  5. every frame, from the one that started the load: once the load has completed and `time`
///     is above 0.2, go on; otherwise show `time` on the window (50 % a second) and add half the
///     frame time to it, so the window stays up at least about 0.4 s; from the frame the load
///     has completed, the label instead runs on from where it stood to 100 % by the time `time`
///     passes 0.2;
///  6. set the label to 100 %; raise AfterScenarioLoad; run the after-callback; close the window
///     (it deactivates when its closing animation has finished), so it fades out on 100 %.
/// A load that fails is logged, the current scene stays, and the window closes without the
/// event or the after-callback. Start one switch at a time.
///
/// THE GROUPS follow the scene, not the switch: whatever loads a scene (this manager, a level's
/// next, retry and skip, the launch screen, the consent pages, a test), the service
/// `ScenarioGroups` switches them once, when the new scene has become active (after its
/// objects' Awake and OnEnable; in a switch of this manager that is before step 6): to a level,
/// open InGameGroup and close MenuGroup; to the menu, close InGameGroup and open MenuGroup; to
/// the start-up scene, neither. A group not registered yet is left out.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/routines/routines.h"
#include "framework/singleton.h"

namespace ui {

class LoadingWnd;

/// The fixed scenes; the value is the scene's index in the scene list.
enum class ScenarioEnum : int32_t {
  Default = 0,  ///< the start-up scene
  Menu = 1,     ///< the menu scene
  Scene = 2,    ///< the first level scene
};

inline constexpr const char* kLoadingWndPath = "UI/Wnds/LoadingWnd";

class ScenarioMgr : public fw::SingletonMono<ScenarioMgr> {
  ENGINE_COMPONENT(ScenarioMgr, fw::SingletonMono<ScenarioMgr>)

 public:
  /// The go-ahead for the load: false at the start of each switch, set by the loading window
  /// when its opening animation has finished.
  bool StartLoadTargetScene = false;
  /// Made on the first switch and kept.
  eng::Ref<LoadingWnd> loadingWnd;
  /// The progress clock of the running switch.
  float time = 0;

  /// Starts the switch to `_scenarioEnum`'s scene and returns at once. Both callbacks may be
  /// empty.
  void SwitchScenario(ScenarioEnum _scenarioEnum,
                      std::function<void()> _actionBeforeUnloadCurrentScene = {},
                      std::function<void()> _actionAfterLoadNewScene = {});
  /// The same switch to any scene by its index.
  void SwitchToScene(int sceneIndex, std::function<void()> _actionBeforeUnloadCurrentScene = {},
                     std::function<void()> _actionAfterLoadNewScene = {});
  /// Loads a scene at the end of the frame, without the window or the events (the groups
  /// follow it as after every load).
  void LoadWithoutWindow(int sceneIndex);

  /// The kind of a scene index: 0 the start-up scene, 1 the menu, a level from 2 on.
  static ScenarioEnum KindOf(int sceneIndex);
  /// Shows the groups of a kind of scene: a level opens InGameGroup and closes MenuGroup, the
  /// menu the reverse, the start-up scene changes neither. A group that is not registered is
  /// left out (nothing logged).
  static void SwitchGroups(ScenarioEnum kind);

  /// Whether a switch is running.
  bool switching() const;
  /// Whether a switch is running or its loading window is still up (closing).
  bool busy() const;
  /// The background load of the running switch (nullptr before its load starts).
  const std::shared_ptr<eng::SceneLoadOperation>& loadOperation() const { return load_; }

 private:
  void Begin(int sceneIndex, std::function<void()> before, std::function<void()> after);
  eng::Routine Switch(int sceneIndex, std::function<void()> before, std::function<void()> after);
  /// The loading window, made from its template on first use; nullptr when it cannot be made.
  LoadingWnd* MakeLoadingWnd();

  eng::RoutineHandle routine_;
  std::shared_ptr<eng::SceneLoadOperation> load_;
};

/// The service that shows the groups of the scene that has just become active
/// (ScenarioMgr::SwitchGroups by ScenarioMgr::KindOf its index), once per scene switch, whatever
/// asked for the switch. Whoever builds the World adds it (the game's recipe does, with the
/// interface services); without it no group changes after a load.
class ScenarioGroups final : public eng::Service {
 public:
  explicit ScenarioGroups(eng::World& world) : world_(world) {}
  void OnSceneSwitched() override;

 private:
  eng::World& world_;
};

}  // namespace ui
