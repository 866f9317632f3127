#pragma once
/// Which scene a run starts in, and how it gets there.
///
/// | run                         | starts in                                                  |
/// |-----------------------------|------------------------------------------------------------|
/// | `--scene S` (S past 0)      | scene S, with what the start-up scene keeps for the whole  |
/// |                             | run (the SDK root with the entry, its channel components   |
/// |                             | and the message receiver, the behaviour reporter, the      |
/// |                             | mobile-ads component), without its launch screen's pages   |
/// |                             | and start chain                                            |
/// | any other run               | the start-up scene: its launch screen runs the channel's   |
/// |                             | start chain through the native part and then loads the     |
/// |                             | menu behind its advice page; the autoplay player then taps |
/// |                             | the menu's start button (the stored level: the first level |
/// |                             | with the player's own store)                               |
///
/// The start-up scene makes the SDK root (the bridge to the native part, which adverts need),
/// which survives every later scene, so a run that starts later still brings it up: it plays as
/// one that arrived there through the start-up scene.

#include <string>

#include "gameplay/level_navigation.h"
#include "ui/scenario_mgr.h"

namespace eng {
class World;
}

namespace runtime {

/// Scene index of the start-up scene, the menu and the first level.
inline constexpr int kStartUpScene = static_cast<int>(ui::ScenarioEnum::Default);
inline constexpr int kMenuScene = static_cast<int>(ui::ScenarioEnum::Menu);
inline constexpr int kFirstLevel = gameplay::kDefaultLevel;

/// A scene of the list by name or index; 0 for an empty text; -1 when there is no such scene.
int ResolveScene(const eng::World& world, const std::string& nameOrIndex);

/// The level to play next as the preferences store has it ("level", default the first level),
/// or the first level when that is not a scene of the list.
int StoredLevel(const eng::World& world);

/// Loads `scene` as the run's first scene, after the start-up scene's kept objects (above).
/// False with `error` set when it, or the start-up scene before it, cannot be built.
bool EnterScene(eng::World& world, int scene, std::string& error);

}  // namespace runtime
