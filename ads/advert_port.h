#pragma once
/// The advertising side of gameplay's advert port (gameplay/advert_port.h): the ad manager
/// behind the level manager's next and skip.

namespace eng {
class World;
}

namespace QVN::ADFrame {

/// Adds the provider of `gameplay::AdvertPort` to `world` as a service (once; a second call does
/// nothing).
void InstallAdvertPort(eng::World& world);

}  // namespace QVN::ADFrame
