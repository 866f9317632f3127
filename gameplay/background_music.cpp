/*
 * Keeps one looped source in step with the player's music setting. Awake settles which component
 * holds the per-World `instance`; then Awake and Update both go through Follow, which compares the
 * setting with the source's state and acts only on a difference.
 */
#include "gameplay/background_music.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "ui/game_settings.h"

namespace gameplay {

fw::PerWorld<eng::Ref<BackgroundMusic>> BackgroundMusic::instance;

ENGINE_REGISTER(BackgroundMusic)

void BackgroundMusic::Reflect(eng::TypeBuilder<BackgroundMusic>& t) {
  t.Field("source", &BackgroundMusic::source);
}

void BackgroundMusic::Awake() {
  if (instance && instance.get() != this) {
    // The music of an earlier scene plays on: this one goes, its object stays.
    eng::Destroy(this);
    return;
  }
  instance = this;
  world().DontDestroyOnLoad(gameObject());
  if (!source)
    eng::log::Warning("BackgroundMusic: no audio source set; the game stays without music");
  Follow();
}

void BackgroundMusic::Update() {
  Follow();
}

void BackgroundMusic::OnDestroy() {
  if (eng::AudioSource* s = source.get()) s->Stop();
}

bool BackgroundMusic::playing() const {
  const eng::AudioSource* s = source.get();
  return s && s->isPlaying();
}

void BackgroundMusic::Follow() {
  eng::AudioSource* s = source.get();
  // Checked on every call, so a clip assigned later is picked up by the next Update.
  if (!s || !s->clip) return;
  const bool wanted = ui::settings::MusicOn(world().service<eng::Prefs>());
  // Without this return, Play or Stop would be called every frame.
  if (wanted == s->isPlaying()) return;
  if (wanted) {
    s->loop = true;
    s->Play();
  } else {
    s->Stop();
  }
}

}  // namespace gameplay
