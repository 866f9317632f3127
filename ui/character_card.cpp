/*
 * Turns the stored unlock flag into what the card shows. Unlock writes the flag, saves it and then
 * calls Refresh, which derives icon, text and button from the preference alone.
 */
#include "ui/character_card.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"

namespace ui {

ENGINE_REGISTER(CharacterCard)

void CharacterCard::Reflect(eng::TypeBuilder<CharacterCard>& t) {
  t.Field("lockIcon", &CharacterCard::lockIcon)
      .Field("stateText", &CharacterCard::stateText)
      .Field("unlockButton", &CharacterCard::unlockButton)
      .Method("Unlock", &CharacterCard::Unlock)
      .Method("Refresh", &CharacterCard::Refresh);
}

void CharacterCard::Unlock() {
  if (eng::Prefs* prefs = world().service<eng::Prefs>()) {
    prefs->SetInt(kGoldenGunnerKey, 1);
    prefs->Save();
  }
  eng::log::Info("角色已解锁：金枪手");
  Refresh();
}

void CharacterCard::Refresh() {
  // A missing preference service counts as locked, and so does a stored number other than 1.
  const bool unlocked = GoldenGunnerUnlocked(world().service<eng::Prefs>());
  if (eng::ui::Image* lock = lockIcon.get()) lock->gameObject()->SetActive(!unlocked);
  if (eng::ui::Text* text = stateText.get()) text->SetText(unlocked ? "已解锁" : "看视频解锁");
  if (eng::ui::Button* button = unlockButton.get()) button->SetInteractable(!unlocked);
}

}  // namespace ui
