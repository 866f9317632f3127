/*
 * Plays WAV clips through SDL_mixer and tracks by the world's clock which sounds are still going,
 * so that timing works with or without a sound device. Audio opens the device, loads a clip on
 * first use into a cache keyed by path, and hands out mixer channels. AudioSource reaches it as a
 * world service and records each start as an entry with clip, channel and end time. Start reports
 * the length even when it returns channel -1, so an unheard sound still counts as playing until
 * its time is up.
 */
#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"

namespace eng {

ENGINE_REGISTER(AudioClip)
void AudioClip::Reflect(TypeBuilder<AudioClip>& t) {
  t.Field("file", &AudioClip::file).Field("volume", &AudioClip::volume);
}

// Audio --------------------------------------------------------------------------------------

Audio::Audio(World& world, AudioOptions options) : world_(world), options_(options) {
  if (options_.silent) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::Warning(std::string("Audio: no sound (") + SDL_GetError() + ")");
    return;
  }
  if (Mix_OpenAudio(options_.frequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log::Warning(std::string("Audio: no sound device (") + Mix_GetError() + "); running silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(options_.channels);
  // Set last, once both the SDL subsystem and the mixer are up. Mixer playback calls and the
  // teardown are guarded by it, so a failed or silent start needs no undoing later.
  open_ = true;
}

// Playback stops first, since a channel still reads its chunk, and the chunks are freed before the
// mixer closes.
Audio::~Audio() {
  if (open_) Mix_HaltChannel(-1);
  for (auto& [path, c] : clips_)
    if (c.chunk) Mix_FreeChunk(c.chunk);
  clips_.clear();
  if (open_) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

double Audio::now() const {
  return world_.time().realtimeSinceStartup();
}

void Audio::OnEnterBackground() {
  paused_ = true;
  // Every channel: the music is a looping clip on one of them.
  if (open_) Mix_Pause(-1);
}

void Audio::OnEnterForeground() {
  paused_ = false;
  if (open_) Mix_Resume(-1);
}

Audio::Loaded& Audio::Load(const AudioClip& clip) {
  const std::string rp = clip.file.empty() ? clip.resourcePath() : clip.file;
  auto it = clips_.find(rp);
  if (it != clips_.end()) return it->second;
  // The entry is made before the file is looked up, so a failure is kept too: a missing file is
  // logged once and not tried again.
  Loaded& l = clips_[rp];
  auto path = world_.assets().Resolve(rp, {".wav"});
  if (!path) {
    log::Error("AudioClip \"" + rp + "\": no WAV file under the assets folder");
    l.failed = true;
    return l;
  }
  // The length comes from the file itself, so that it is known with and without a device.
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(path->string().c_str(), &spec, &buf, &len)) {
    log::Error("AudioClip \"" + rp + "\": " + SDL_GetError());
    l.failed = true;
    return l;
  }
  // For 16-bit stereo a frame is 2 * 2 = 4 bytes, so 176400 bytes at 44100 Hz last 176400 / 4 /
  // 44100 = 1 second.
  const double frameBytes =
      static_cast<double>(spec.channels) * (SDL_AUDIO_BITSIZE(spec.format) / 8);
  l.seconds =
      spec.freq > 0 && frameBytes > 0 ? static_cast<float>(len / frameBytes / spec.freq) : 0.0f;
  SDL_FreeWAV(buf);
  if (open_) {
    l.chunk = Mix_LoadWAV(path->string().c_str());
    if (!l.chunk) log::Error("AudioClip \"" + rp + "\": " + Mix_GetError());
  }
  return l;
}

float Audio::Length(const AudioClip& clip) {
  return Load(clip).seconds;
}

int Audio::Start(const AudioClip& clip, float volume, int loops, float& seconds) {
  Loaded& l = Load(clip);
  seconds = l.failed ? 0.0f : l.seconds;
  if (!open_ || !l.chunk) return -1;
  const int channel = Mix_PlayChannel(-1, l.chunk, loops);
  if (channel < 0) return -1;       // every channel busy: this one is not heard
  if (paused_) Mix_Pause(channel);  // started while away: heard from the return on
  Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  return channel;
}

void Audio::Halt(int channel, const AudioClip& clip) {
  if (!open_ || channel < 0) return;
  // The channel may have finished and gone to another sound since.
  Mix_Chunk* chunk = Load(clip).chunk;
  // A finished channel can still report its last chunk, so the match counts only while the channel
  // is playing.
  if (chunk && Mix_Playing(channel) && Mix_GetChunk(channel) == chunk) Mix_HaltChannel(channel);
}

// AudioSource --------------------------------------------------------------------------------

ENGINE_REGISTER(AudioSource)
void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("loop", &AudioSource::loop)
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
  Stop();
}

// Looping entries end at infinity, so they are never dropped here.
void AudioSource::Prune() const {
  Audio* audio = world().service<Audio>();
  const double t = audio ? audio->now() : 0;
  std::erase_if(playing_, [t](const Playing& p) { return p.endsAt <= t; });
}

bool AudioSource::isPlaying() const {
  Prune();
  return !playing_.empty();
}

bool AudioSource::IsPlaying(const AudioClip& which) const {
  Prune();
  return std::any_of(playing_.begin(), playing_.end(),
                     [&](const Playing& p) { return p.clip.get() == &which; });
}

void AudioSource::Play() {
  Audio* audio = world().service<Audio>();
  if (!audio || !clip) return;
  // Play restarts the clip it played before; one-shots go on.
  for (const Playing& p : playing_)
    if (p.fromPlay && p.clip) audio->Halt(p.channel, *p.clip);
  std::erase_if(playing_, [](const Playing& p) { return p.fromPlay; });
  float seconds = 0;
  const int channel = audio->Start(*clip, volume * clip->volume, loop ? -1 : 0, seconds);
  // A failed or empty clip leaves no entry, and what Play started before has already been stopped.
  if (seconds <= 0) return;
  playing_.push_back({clip, channel,
                      loop ? std::numeric_limits<double>::infinity() : audio->now() + seconds,
                      true});
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
  Audio* audio = world().service<Audio>();
  if (!audio || !oneShot) return;
  // Clears out ended sounds, so that repeated one-shots do not let the list grow when nobody asks
  // isPlaying.
  Prune();
  float seconds = 0;
  const int channel = audio->Start(*oneShot, volume * volumeScale * oneShot->volume, 0, seconds);
  if (seconds <= 0) return;
  playing_.push_back({Ref<AudioClip>(oneShot), channel, audio->now() + seconds, false});
}

void AudioSource::Stop() {
  Audio* audio = world().service<Audio>();
  if (audio) {
    // Ended sounds go first, so that Halt is not asked about channels they no longer hold.
    Prune();
    for (const Playing& p : playing_)
      if (p.clip) audio->Halt(p.channel, *p.clip);
  }
  playing_.clear();
}

}  // namespace eng
