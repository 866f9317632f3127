#include "gameplay/coin.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/routines/delayed_calls.h"
#include "engine/tween/tween.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/soundmanager.h"
#include "ui/currency.h"

namespace gameplay {

ENGINE_REGISTER(Coin)

void Coin::Reflect(eng::TypeBuilder<Coin>& t) {
  t.Field("keypositions", &Coin::keypositions)
      .Field("ui", &Coin::ui)
      .Method("createcoin", &Coin::createcoin)
      .Method("movekey", &Coin::movekey)
      .Method("keyreached", &Coin::keyreached);
}

void Coin::Awake() {
  ui = world().FindObjectOfType<Ingamemanager>();
  // Stays empty without a level manager; movekey then takes its delayed path.
  keypositions = ui ? ui->CoinIcon() : nullptr;
  createcoin();
}

void Coin::createcoin() {
  soundmanager::PlayClip(&soundmanager::coin);
  movekey();
}

void Coin::movekey() {
  eng::GameObject* icon = keypositions.get();
  eng::Camera* camera = eng::Camera::main(world());
  if (!icon || !camera) {
    // Without an icon or a camera there is nowhere to fly: the coin is counted where it is.
    eng::log::Warning("Coin: no coin icon or main camera to fly to");
    eng::CallLater(this, "keyreached", kFlightSeconds);
    return;
  }
  // The icon's world position on the screen-space overlay is its screen position in pixels.
  eng::Vec3 screen = icon->transform().position();
  screen.z += kTargetDepth;
  const eng::Vec3 target = camera->ScreenToWorldPoint(screen);
  eng::MoveTo(gameObject(), target, kFlightSeconds, eng::Ease::Linear)
      .OnComplete(this, "keyreached");
}

void Coin::keyreached() {
  if (eng::Prefs* prefs = world().service<eng::Prefs>()) {
    prefs->SetInt("numberofcoinscollected", prefs->GetInt("numberofcoinscollected", 0) + 1);
  } else {
    eng::log::Error("Coin: no preferences store; the coin is not kept");
  }
  // The coin joins the player's one coin total, the one the menu shows.
  ::ui::CurrencyMgr::AddResource(::ui::CurrencyType::Coin, 1);
  if (Ingamemanager* manager = ui.get())
    manager->ShowCoins(::ui::CurrencyMgr::GetCurrency(::ui::CurrencyType::Coin));
  eng::Destroy(gameObject());
}

}  // namespace gameplay
