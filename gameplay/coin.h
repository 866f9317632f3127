#pragma once
/// The 3D coin spawned at a bullet kill: it plays the coin sound, flies to the coin icon of the
/// head-up display over 0.7 s (linear) and, when it arrives, adds 1 to the level coins kept in
/// "numberofcoinscollected" and 1 to the player's coins (ui::CurrencyMgr, "CurrentCoinNum"),
/// whose total the coin label shows, as the menu does.

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace gameplay {

class Ingamemanager;

class Coin : public eng::Component {
  ENGINE_COMPONENT(Coin, eng::Component)

 public:
  static constexpr float kFlightSeconds = 0.7f;
  /// Metres in front of the main camera that the flight ends, on the line through the icon.
  static constexpr float kTargetDepth = 80.0f;

  /// The coin icon (the level manager's `coinImage`).
  eng::Ref<eng::GameObject> keypositions;
  /// The level manager.
  eng::Ref<Ingamemanager> ui;

  /// Plays the coin sound, then starts the flight.
  void createcoin();
  /// Starts the flight to the icon.
  void movekey();
  /// Counts the coin in both totals, shows the player's coins on the label and removes the coin.
  void keyreached();

  void Awake() override;
};

}  // namespace gameplay
