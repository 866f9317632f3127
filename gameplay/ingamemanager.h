#pragma once
/// The level manager: one per level scene. It shows the level label and the coin total, counts
/// the enemies, takes one kill report per dead enemy (`EnemyCount`), and after the last one
/// counts the accuracy up, shows a rating and, 1 s of game time later, the completion panel. It
/// also holds the templates that enemies, coins and bombs use.
///
/// The accuracy is the level's hit rate: of the shots fired (one per bullet), the share that hit
/// an enemy's body or head or set off a chain that killed, rounded to a whole percent; a level
/// cleared without a shot missed nothing (100 %). Each bullet counts itself (`ShotFired`) and
/// holds a `ShotContact` while it hands a contact on: a kill reported meanwhile is its own hit.
/// A bullet that touches a prop (black or orange obstacle, bomb) or an enemy zone (which arms the
/// black obstacles) may set off a chain; a kill that no bullet makes is a chain kill and counts
/// for the latest such shot. The rating shows one to three stars for the
/// rate (ui/level_progress.h), and the best stars of the level are kept in the store.
///
/// A level runs: playing (enemies alive) -> counting (accuracy panel, count-up) -> rating shown
/// (rating label, 1 s) -> complete (completion panel). Kill reports after the count reached 0
/// only lower `totalenemes` further.

#include <cstdint>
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
  /// Accuracy values a scene may still set; kept for scene files, the count-up ends on the hit
  /// rate instead.
  std::vector<std::string> accuracypercentage;
  /// Enemies still alive; may go below 0.
  int32_t totalenemes = 0;
  /// The percentage the count-up shows now.
  int32_t i = 0;
  /// Shots fired in the level, and those of them that hit (see the top of this file).
  int32_t shotsFired = 0;
  int32_t shotsHit = 0;
  /// Stars of the rating (1 to 3), 0 until the count-up has ended.
  int32_t stars = 0;

  /// Held by a bullet while it hands one contact on (`touched`, the object it met): kills
  /// reported meanwhile are hits of its shot, and a prop or enemy zone makes the shot one that
  /// may have set off a chain. Harmless without a level manager or a shot number.
  class ShotContact {
   public:
    ShotContact(Ingamemanager* level, int shot, const eng::GameObject* touched);
    ~ShotContact();
    ShotContact(const ShotContact&) = delete;
    ShotContact& operator=(const ShotContact&) = delete;

   private:
    Ingamemanager* level_;
    int previous_ = 0;
  };

  /// A bullet was fired: counts the shot and returns its number (from 1).
  int ShotFired();
  /// `hits` of `shots` in percent, rounded half up, at most 100; 100 without shots.
  static int HitRate(int shots, int hits);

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

 private:
  /// Marks shot `shot` (from 1) as a hit, once.
  void CreditShot(int shot);

  /// Per shot (index = number - 1): whether it hit, whether it may have set off a chain.
  std::vector<uint8_t> shotHit_;
  std::vector<uint8_t> shotChain_;
  /// The shot whose bullet is handing on a contact now, 0 when none.
  int contactShot_ = 0;
};

}  // namespace gameplay
