#pragma once
/// The level manager: one per level scene. It shows the level label and the coin total, counts
/// the enemies, takes one kill report per dead enemy (`EnemyCount`), and after the last one
/// counts the accuracy up, shows a rating and, 1 s of game time later, the completion panel. It
/// also holds the templates that enemies, coins and bombs use.
///
/// A level runs: playing (enemies alive) -> counting (accuracy panel, count-up) -> rating shown
/// (rating label, 1 s) -> complete (completion panel). Kill reports after the count reached 0
/// only lower `totalenemes` further.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/particle_system.h"
#include "engine/routines/routines.h"
#include "engine/ui/graphic.h"

namespace gameplay {

class Ingamemanager : public eng::Component {
  ENGINE_COMPONENT(Ingamemanager, eng::Component)

 public:
  Ingamemanager();

  /// Seconds of game time between the end of the count-up and the completion panel.
  static constexpr float kCompletionDelay = 1.0f;
  /// Seconds of game time between two steps of the count-up (at least one frame).
  static constexpr float kCountStep = 0.005f;

  // Scene references ------------------------------------------------------------------------------
  /// Shows "关卡 " followed by the scene's name.
  eng::Ref<eng::ui::Text> levelnumber;
  /// Shows the number of enemies still alive.
  eng::Ref<eng::ui::Text> numberofenemies;
  /// Shows the coin total (also refreshed by the coins).
  eng::Ref<eng::ui::Text> numberofcoins;
  /// The coin icon of the head-up display; flying coins head for it.
  eng::Ref<eng::ui::Image> coinImage;
  /// The 3D coin spawned at every bullet kill.
  eng::Ref<eng::GameObject> Coin3d;
  /// The completion panel, hidden until the level is complete.
  eng::Ref<eng::GameObject> levelcompletepanel;
  /// One is drawn at random for the completion panel.
  std::vector<eng::ui::Sprite> Completesmiles;
  /// The picture on the completion panel.
  eng::Ref<eng::ui::Image> levelcompletesmile;
  /// The rating line on the completion panel.
  eng::Ref<eng::ui::Text> lvlcompletetext;
  /// Played once at completion, at the template's own pose.
  eng::Ref<eng::ParticleSystem> levelcomleteparticle;
  /// Blood burst at a bullet hit.
  eng::Ref<eng::ParticleSystem> Bloodparticle;
  /// Explosion of a bomb.
  eng::Ref<eng::ParticleSystem> Bombparticle;
  /// The hint hand, hidden at start and at the first press.
  eng::Ref<eng::GameObject> hand;
  /// The accuracy panel: child 1 the percentage text, child 2 the rating label.
  eng::Ref<eng::GameObject> Accuracy;

  // Values ------------------------------------------------------------------------------------------
  std::vector<std::string> CompleteTextAwesome;
  /// Accuracy values, one drawn at random; each must parse as a decimal integer.
  std::vector<std::string> accuracypercentage;
  /// Enemies still alive; may go below 0.
  int32_t totalenemes = 0;
  /// The percentage the count-up shows now.
  int32_t i = 0;

  // Operations ------------------------------------------------------------------------------------
  /// Counts the Enemy components on active objects of the scene and shows the number.
  void TotalEnemyInAlevle();
  /// One enemy has died.
  void EnemyCount();
  /// Shows the accuracy panel and starts the count-up.
  void accuracytextenable();
  /// The count-up routine.
  eng::Routine accuaracyincrease();
  /// Opens the completion panel and tells the advert port which level was cleared.
  void levelcompleted();

  /// Shows `total` on the coin label.
  void ShowCoins(int total);
  /// The object of the coin icon of the head-up display, or null.
  eng::GameObject* CoinIcon() const;

  // Level navigation (level_navigation.h) --------------------------------------------------------
  /// Goes on to the next level and asks for a native advert between levels.
  void onnextbuttonpress();
  /// Plays the level again.
  void onretrybuttonpress();
  /// Asks for a rewarded video; when it is earned, goes on to the next level.
  void onskipbuttonpress();
  /// The same as `onnextbuttonpress`.
  void rewardsuccess();

  void Awake() override;
  void Update() override;
};

}  // namespace gameplay
