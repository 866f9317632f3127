#pragma once
/// The menu's character card: the golden gunner, a character with a gold-plated rifle, locked
/// until the player watches a rewarded video for it (the card's button asks in a dialog; the
/// video's reward calls `Unlock`). Once unlocked, for good, the card says so, its lock goes and
/// its button stops asking; the rifle in every level is then gold-plated (gameplay::RifleSkin).
///
/// Preferences: "GoldenGunner" (int, 1 once unlocked; absent: locked).

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace ui {

inline constexpr const char* kGoldenGunnerKey = "GoldenGunner";

inline bool GoldenGunnerUnlocked(const eng::Prefs* prefs) {
  return prefs && prefs->GetInt(kGoldenGunnerKey, 0) == 1;
}

class CharacterCard : public eng::Component {
  ENGINE_COMPONENT(CharacterCard, eng::Component)

 public:
  eng::Ref<eng::ui::Image> lockIcon;
  /// The line under the name: how to unlock, or that it is unlocked.
  eng::Ref<eng::ui::Text> stateText;
  /// The button that asks for the video.
  eng::Ref<eng::ui::Button> unlockButton;

  /// Stores the character as unlocked and shows it.
  void Unlock();
  /// Shows the stored state.
  void Refresh();

 protected:
  void OnEnable() override { Refresh(); }
};

}  // namespace ui
