#pragma once
/// The advertising side of the advert port (ui/advert_port.h): the ad manager behind the
/// level manager's next and skip, the pause window and the currency dialogs; the behaviour
/// reporter (ads/game_behavior.h) behind the level manager's completion.

namespace eng {
class World;
}

namespace QVN::ADFrame {

/// Adds the provider of `ui::AdvertPort` to `world` as a service (once; a second call does
/// nothing).
void InstallAdvertPort(eng::World& world);

}  // namespace QVN::ADFrame
