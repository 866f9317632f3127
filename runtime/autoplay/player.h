#pragma once
/// The autoplay player: plays the game's levels one after another with the same inputs a person
/// has. It never calls the game's code: two fingers of scripted pointer input play it, a thumb
/// (finger 1) that drags the aiming joystick to turn the view toward a target and rests on it,
/// and another finger (finger 2) that taps the scope button, waits for the rifle to come up
/// while the thumb steadies the aim, and taps the shoot button. It reads the screen's state the way a
/// player reads the picture (where the enemies are, whether the scope is up, the counters and
/// panels) and picks its targets: heads first, else bodies, else the obstacle or bomb that opens
/// the way to an enemy or takes it out.
///
/// The player is a World service: add it after the game's services, with the start-up scene,
/// the menu or the first level loaded. In the start-up scene it waits for the menu; from the
/// menu it taps the start button, which enters the stored level (make that the first level of
/// its options). It acts once per frame, at the end of the frame, so the finger's moves reach
/// the game in the next frame's input phase; it works the same on the virtual clock of a
/// headless run and with real frame times in a window. A level ends at its completion panel (or
/// when it runs out of time or shots); the player then taps the completion panel's next button
/// and, after the last level, reports `done()`. Adverts of the native part that cover the
/// window are dealt with as a person would: the native panel is closed with its close button,
/// a splash or a rewarded video is waited out.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "runtime/autoplay/task.h"

namespace eng {
class ScriptedInput;
}
namespace desktop {
class NativeViews;
}

namespace autoplay {

/// How one level went.
struct LevelResult {
  int scene = -1;
  /// The level's scene name, and what its level label showed ("关卡 " + name).
  std::string name;
  std::string label;
  /// Enemies the level manager counted at the start.
  int enemies = 0;
  /// Taps of the shoot button.
  int shots = 0;
  /// Kills by a bullet in the head or the body, by a black obstacle, by a bomb.
  int headKills = 0;
  int bodyKills = 0;
  int obstacleKills = 0;
  int bombKills = 0;
  /// Shots after which an enemy died (by the bullet or the chain it set off) before the player
  /// went on.
  int killingShots = 0;
  /// What the accuracy panel showed last ("81%"), empty when it never showed.
  std::string accuracy;
  /// The stars its rating label showed (0 when it never showed).
  int stars = 0;
  /// Game seconds from the level's start to its completion panel (or to giving up).
  double gameSeconds = 0;
  /// What the level added to "numberofcoinscollected".
  int coins = 0;
  /// The completion panel showed.
  bool cleared = false;
  /// Why the level was not cleared.
  std::string problem;

  int bulletKills() const { return headKills + bodyKills; }
  int kills() const { return headKills + bodyKills + obstacleKills + bombKills; }
};

struct PlayerOptions {
  /// Scene indices of the first and last level to play (-1: the last scene of the list).
  int firstScene = 2;
  int lastScene = -1;
  /// Game seconds a level may take before the player gives it up.
  double levelSeconds = 240;
  /// Shots beyond the number of enemies before the player gives a level up.
  int spareShots = 6;
  /// Game seconds the completion panel stays on screen before the next level loads.
  double panelSeconds = 0.5;
  /// Receives a line for each decision of the player (targets, turns, shots), when set.
  std::function<void(const std::string&)> trace;
  /// Called after each level with its result, its place (from 1) and the number of levels.
  std::function<void(const LevelResult&, int place, int count)> onLevel;
};

class Player final : public eng::Service {
 public:
  /// Adds its finger (a scripted input source) to the World's Input service.
  Player(eng::World& world, PlayerOptions options);
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void OnFrameEnd() override;

  /// True once every level has been played.
  bool done() const { return done_; }
  /// Number of levels to play.
  int levelCount() const;
  const std::vector<LevelResult>& results() const { return results_; }
  int cleared() const;

 private:
  struct Level;
  struct Target;
  /// The searches ChooseTarget makes, one for each kind of target.
  class TargetSearch;

  Task PlayAll();
  /// Waits in the start-up scene until it has gone on to the menu.
  Task LeaveStartUp();
  /// Taps the menu's start button and waits until the loading window has come and gone.
  Task EnterFromMenu();
  Task PlayLevel(int scene);
  Task Engage(const Target& target);
  Task Turn(const Target& target, float toleranceDegrees);
  /// Taps the centre of a button once it is the topmost element there (a page still closing
  /// over it is waited out, for at most `kCoveredSeconds`).
  Task Tap(eng::GameObject* button);
  Task TapAt(eng::Vec2 screenPoint);
  /// What the interface would hand a press at the centre of `button` to: the button itself (or
  /// one of its children), nullptr when nothing takes it there, or whatever covers it.
  eng::GameObject* TopmostAtCentre(eng::GameObject* button) const;
  /// Lifts the thumb off the stick if it is down (the release reaches the game next frame).
  Task LiftFinger();
  /// Returns once nothing of the native part covers the window (or after `kAdvertSeconds`).
  Task DismissAdverts();
  /// Whether the native part (the desktop stand-in or the Java side) covers the window with an
  /// advert.
  bool AdvertShowing() const;
  /// The native part's views; empty when it has none.
  std::shared_ptr<desktop::NativeViews> Views() const;
  /// A descendant of `root` by name, depth first.
  static eng::GameObject* FindDescendant(eng::GameObject* root, std::string_view name);
  Task Fire(const Target& target);
  Task Settle();
  Task Frames(int count);

  bool Survey(Level& level, std::string& problem);
  void Observe();
  /// Picks what to shoot at: an enemy in plain sight (a head before a body, the nearest turn
  /// first), else the prop shot worth most. False when there is nothing in reach.
  bool ChooseTarget(Target& out) const;
  bool TargetAlive(const Target& t) const;
  /// Where to aim for `t` now (with the lead for a moving enemy).
  bool TargetPoint(const Target& t, eng::Vec3& point) const;
  bool ExpectedHit(const Target& t, const eng::Collider* hit) const;
  /// Whether the rifle's ray, as the muzzle points now, goes where `t` needs; else `met` names
  /// what it meets.
  bool OnTarget(const Target& t, std::string* met = nullptr) const;
  bool Scoped() const;
  bool Completed() const;
  int64_t NextFrameNumber() const;
  void Trace(const std::string& line) const;
  std::string Describe(const Target& t) const;

  eng::World& world_;
  PlayerOptions options_;
  eng::ScriptedInput* finger_ = nullptr;
  std::unique_ptr<Level> level_;
  std::vector<LevelResult> results_;
  Task script_;
  bool done_ = false;
};

/// One progress line for a level.
std::string FormatLevel(const LevelResult& r, int place, int count);
/// The summary; its last line reads "cleared N of M levels".
std::string FormatSummary(const std::vector<LevelResult>& results, int count);

}  // namespace autoplay
