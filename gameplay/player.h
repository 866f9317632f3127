#pragma once
/// Plain records kept for a player with health. Nothing in the game makes or reads them yet.

#include <cstdint>

namespace gameplay {

class PlayerUI {};

class Player {
 public:
  int32_t CurHealth = 0;
  int32_t MaxHealth = 0;
  PlayerUI playerUI;
};

}  // namespace gameplay
