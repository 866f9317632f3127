#pragma once
/// The game's one sound-effect player. The first `soundmanager` created in a run becomes
/// `instance` and survives every later scene load; a later one removes its own component when
/// it is created (its object stays).
///
/// Callers play clips as one-shots on `_As`, and only when `instance` exists:
///   if (soundmanager* s = soundmanager::instance.get()) s->playmysound(s->bodyhit.get());
/// or, shorter, `soundmanager::PlayClip(&soundmanager::bodyhit)`.

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "framework/per_world.h"

namespace gameplay {

class soundmanager : public eng::Component {
  ENGINE_COMPONENT(soundmanager, eng::Component)

 public:
  /// The surviving sound manager of the current World; absent when there is none (or it was
  /// destroyed).
  static fw::PerWorld<eng::Ref<soundmanager>> instance;

  /// Plays every clip.
  eng::Ref<eng::AudioSource> _As;
  eng::Ref<eng::AudioClip> levelcomplete;
  eng::Ref<eng::AudioClip> bulletspawn;
  eng::Ref<eng::AudioClip> headshot;
  eng::Ref<eng::AudioClip> bodyhit;
  eng::Ref<eng::AudioClip> bomb;
  eng::Ref<eng::AudioClip> reload;
  eng::Ref<eng::AudioClip> wallhit;
  eng::Ref<eng::AudioClip> coin;

  /// Plays `sound` once on `_As`, over whatever plays already. Nothing for an absent clip or
  /// source, or while the player has turned sound effects off (ui/game_settings.h).
  void playmysound(eng::AudioClip* sound);

  /// Plays one clip of `instance` once, if the sound manager exists. False when it does not.
  static bool PlayClip(eng::Ref<eng::AudioClip> soundmanager::*clip);
  /// True while `instance` exists and its source plays something.
  static bool IsPlaying();

  void Awake() override;
};

}  // namespace gameplay
