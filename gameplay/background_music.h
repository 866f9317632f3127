#pragma once
/// The game's background music: one looped clip that plays in the menu and the levels while
/// the player's music setting is on ("MusicOn", ui/game_settings.h), independent of the sound
/// effects setting.
///
/// Like the sound manager, the first `BackgroundMusic` created in a run becomes `instance` and
/// survives every later scene load (its object's root is kept), so the music runs on through
/// scene switches without restarting; a later one removes its own component when it is created
/// (its object stays).
///
/// Hooks: Awake claims `instance` (or removes itself) and starts the music if the setting is
/// on. Update follows the setting every frame: off stops the loop at once, on starts it again
/// from its beginning. OnDestroy stops it.
///
/// Without an audio device the source still counts the loop as playing, so the behaviour is
/// the same headless.

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "framework/per_world.h"

namespace gameplay {

class BackgroundMusic : public eng::Component {
  ENGINE_COMPONENT(BackgroundMusic, eng::Component)

 public:
  /// The surviving music player of the current World; absent when there is none (or it was
  /// destroyed).
  static fw::PerWorld<eng::Ref<BackgroundMusic>> instance;

  /// Plays the music: its `clip` is the loop, its `loop` flag is set here.
  eng::Ref<eng::AudioSource> source;

  /// True while the loop plays.
  bool playing() const;

  // Hooks (see the top of this file).
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  /// Starts or stops the loop to match the setting.
  void Follow();
};

}  // namespace gameplay
