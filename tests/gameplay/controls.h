#pragma once
// The player's hands for the gameplay tests: taps on the head-up display's buttons and drags
// of the aiming joystick, played through scripted input, frame by frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/joystick_control.h"
#include "gameplay/main_camera.h"
#include "tests/gameplay/fixture.h"

namespace gptest {

/// Screen centre (pixels) of an interface element found by path.
inline eng::Vec2 ScreenCentre(Game& game, const std::string& path) {
  eng::GameObject* o = game.Find(path);
  EXPECT_NE(o, nullptr) << path;
  if (!o) return {0, 0};
  auto* rect = o->GetComponent<eng::ui::RectTransform>();
  eng::Vec3 c[4];
  rect->GetWorldCorners(c);
  return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

/// Taps an element (down this frame, up the next) and plays both frames.
inline void TapOn(Game& game, const std::string& path) {
  const eng::Vec2 p = ScreenCentre(game, path);
  game.script->Tap(game.nextFrame(), p);
  game.Run(2);
}

/// Yaw and pitch (degrees, positive = right and up) of the view direction `d`.
inline eng::Vec2 YawPitch(const eng::Vec3& d) {
  return {glm::degrees(std::atan2(d.x, d.z)),
          glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)))};
}

/// Drags the aiming joystick until the main camera looks at `target` (within `toleranceDeg`),
/// then lets go. The finger starts on the joystick's base and moves a little every frame, the
/// way a player nudges the view. False if the view never got there.
inline bool AimWithJoystick(Game& game, const eng::Vec3& target, float toleranceDeg = 0.05f,
                            int maxFrames = 900) {
  auto* cameraObject = game.world.FindObjectOfType<gameplay::MainCamera>();
  auto* stick = game.world.FindObjectOfType<gameplay::JoyStickControl>();
  if (!cameraObject || !stick) return false;
  const eng::Transform& view = cameraObject->transform();
  const eng::Vec2 base = ScreenCentre(game, stick->background->gameObject()->Path());
  // Screen pixels per unit of stick: the base's half width times the canvas scale.
  eng::Vec3 corners[4];
  stick->background->GetWorldCorners(corners);
  const float pixelsPerUnit = (corners[2].x - corners[0].x) * 0.5f;
  eng::Vec2 finger = base;
  game.script->PointerDown(game.nextFrame(), finger);
  game.Run(1);
  for (int i = 0; i < maxFrames; ++i) {
    const eng::Vec2 want = YawPitch(target - view.position());
    const eng::Vec2 have = YawPitch(view.forward());
    eng::Vec2 error = want - have;
    if (std::abs(error.x) < toleranceDeg && std::abs(error.y) < toleranceDeg) {
      game.script->PointerUp(game.nextFrame(), finger);
      game.Run(1);
      return true;
    }
    // Turn by a part of the error each frame, at most 2 degrees, at least a little.
    const float speed = cameraObject->DegreesPerUnit();
    eng::Vec2 turn = error * 0.3f;
    turn.x = std::clamp(turn.x, -2.0f, 2.0f);
    turn.y = std::clamp(turn.y, -2.0f, 2.0f);
    finger += turn / speed * pixelsPerUnit;
    game.script->PointerMove(game.nextFrame(), finger);
    game.Run(1);
  }
  game.script->PointerUp(game.nextFrame(), finger);
  game.Run(1);
  return false;
}

}  // namespace gptest
