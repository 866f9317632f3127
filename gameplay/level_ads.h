#pragma once
/// What leaving a level asks of the advertising side, which sits above gameplay: a native advert
/// between levels and a rewarded video for a skip. The advertising layer installs its provider
/// when it is loaded (the ad manager behind it); without a provider no advert is shown and a
/// reward never comes, so a skip does nothing.

#include "framework/event_action.h"

namespace gameplay {

class LevelAds {
 public:
  virtual ~LevelAds() = default;

  /// A native advert of the kind shown between levels. Nothing is awaited.
  virtual void ShowNativeBetweenLevels() = 0;
  /// A rewarded video; `reward` runs once when the player has earned it and not at all
  /// otherwise (closed early, failed, no advert).
  virtual void ShowReward(fw::EventAction<> reward) = 0;

  /// The installed provider, or nullptr.
  static LevelAds* Current() { return current_; }
  /// Installs `provider` (nullptr: none). The provider must outlive its use.
  static void Install(LevelAds* provider) { current_ = provider; }

 private:
  static inline LevelAds* current_ = nullptr;
};

}  // namespace gameplay
