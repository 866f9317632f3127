#pragma once
/// The advert port: what the game's interface and levels ask of the advertising side, which
/// sits above them. The advertising layer provides it as a World service (the ad manager behind
/// it), installed by whoever builds the World; callers find it with
/// `world.service<ui::AdvertPort>()`. Without one no advert is shown and a reward never comes.
/// The port also carries the player's progress up to the advertising side (`LevelCleared`).

#include "framework/event_action.h"

namespace ui {

class AdvertPort {
 public:
  virtual ~AdvertPort() = default;

  /// A native advert of the kind shown between levels. Nothing is awaited.
  virtual void ShowNativeBetweenLevels() = 0;
  /// The native advert of the pause window, without the eye tip. Nothing is awaited.
  virtual void ShowPauseNative() = 0;
  /// A rewarded video; `reward` runs once when the player has earned it and not at all
  /// otherwise (closed early, failed, no advert).
  virtual void ShowReward(fw::EventAction<> reward) = 0;
  /// The player has cleared the level numbered `level` as they see it (1 for the first level
  /// scene). Feeds behaviour reporting; nothing else depends on it, so by default it is ignored.
  virtual void LevelCleared(int /*level*/) {}
};

}  // namespace ui
