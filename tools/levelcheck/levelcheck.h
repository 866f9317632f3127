#pragma once
/// The level check: loads level scene files the way the game does and reports, with the file
/// and the object path, what would break a level:
///   - a file that does not load (a reference that does not resolve, a bad field: the loader's
///     message names the file, object and field);
///   - a missing piece of the level (level manager, rifle rig, joystick, the three rifle buttons,
///     the end wall), a required reference left unset, a call of an event list without target,
///     a bullet-camera stop that the aiming ray would hit (it must sit on "IgnoreRaycast");
///   - an enemy without its head zone, figure, skin or ragdoll bones;
///   - a walker (an enemy with a spline follower) outside the `characters` container, or a
///     child of the container that does not walk;
///   - an enemy whose head and body no ray from the muzzle reaches, over the view's clamped
///     range, directly or through props that a shot blasts away; a walker must be reachable
///     wherever a shot may stop it on its path.

#include <string>
#include <vector>

namespace levelcheck {

struct Problem {
  /// Resource path of the scene file ("Scenes/Level03").
  std::string file;
  /// Path of the object concerned ("Walkers/Patrol A"), empty for the file as a whole.
  std::string object;
  std::string what;
};

/// "file: object: what" (or "file: what").
std::string Format(const Problem& p);

/// The files of the level scenes in the game's scene list (index 2 on), by resource path.
/// False with `error` set when the list cannot be read.
bool LevelFiles(const std::string& assetsRoot, std::vector<std::string>& files, std::string& error);

/// Checks one level scene file (resource path) under `assetsRoot`, in a World of its own built
/// with the game's services.
std::vector<Problem> CheckLevel(const std::string& assetsRoot, const std::string& file);

}  // namespace levelcheck
