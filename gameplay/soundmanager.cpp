/*
 * Keeps one sound-effect player alive across scenes and funnels clips through it. Awake settles
 * which component is the instance, and the static helpers look it up on each call, so callers need
 * no reference of their own.
 */
#include "gameplay/soundmanager.h"

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "ui/game_settings.h"

namespace gameplay {

fw::PerWorld<eng::Ref<soundmanager>> soundmanager::instance;

ENGINE_REGISTER(soundmanager)

void soundmanager::Reflect(eng::TypeBuilder<soundmanager>& t) {
  t.Field("_As", &soundmanager::_As)
      .Field("levelcomplete", &soundmanager::levelcomplete)
      .Field("bulletspawn", &soundmanager::bulletspawn)
      .Field("headshot", &soundmanager::headshot)
      .Field("bodyhit", &soundmanager::bodyhit)
      .Field("bomb", &soundmanager::bomb)
      .Field("reload", &soundmanager::reload)
      .Field("wallhit", &soundmanager::wallhit)
      .Field("coin", &soundmanager::coin);
}

void soundmanager::Awake() {
  if (instance) {
    // A sound manager from an earlier scene is already playing: this one goes, its object stays.
    eng::Destroy(this);
    return;
  }
  instance = this;
  world().DontDestroyOnLoad(gameObject());
}

// A missing clip, the sound setting or a missing source each end the call silently.
void soundmanager::playmysound(eng::AudioClip* sound) {
  if (!sound) return;
  // The player's setting: sound effects off silences every clip.
  if (!ui::settings::SoundOn(world().service<eng::Prefs>())) return;
  if (eng::AudioSource* source = _As.get()) source->PlayOneShot(sound);
}

// Takes a pointer to member so the clip is read from the surviving instance. True means only that
// an instance exists; the clip may still have stayed silent.
bool soundmanager::PlayClip(eng::Ref<eng::AudioClip> soundmanager::*clip) {
  soundmanager* s = instance.get();
  if (!s) return false;
  s->playmysound((s->*clip).get());
  return true;
}

bool soundmanager::IsPlaying() {
  soundmanager* s = instance.get();
  return s && s->_As && s->_As->isPlaying();
}

}  // namespace gameplay
