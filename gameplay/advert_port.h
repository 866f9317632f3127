#pragma once
/// The advert port of gameplay: what leaving a level asks of the advertising side, which sits
/// above gameplay. The advertising layer provides it as a World service (the ad manager behind
/// it), installed by whoever builds the World; gameplay finds it with
/// `world().service<gameplay::AdvertPort>()`. Without one no advert is shown and a reward never
/// comes, so a skip does nothing.

#include "framework/event_action.h"

namespace gameplay {

class AdvertPort {
 public:
  virtual ~AdvertPort() = default;

  /// A native advert of the kind shown between levels. Nothing is awaited.
  virtual void ShowNativeBetweenLevels() = 0;
  /// A rewarded video; `reward` runs once when the player has earned it and not at all
  /// otherwise (closed early, failed, no advert).
  virtual void ShowReward(fw::EventAction<> reward) = 0;
};

}  // namespace gameplay
