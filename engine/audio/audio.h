#pragma once
/// Sound: clips (WAV files under assets/), audio sources that play them, and the audio service
/// that owns the device (SDL2_mixer).
///
/// A clip is a data asset file "Audio/shot.json" ({"type": "AudioClip"}) beside its samples
/// "Audio/shot.wav"; `file` may name another WAV by resource path. Scene files refer to clips as
/// {"asset": "Audio/shot"}.
///
/// Without an audio device (headless runs, machines without sound) the game runs silent, and
/// everything else stays the same: sources still know for how long their clips play, on the
/// world's clock of real time (the virtual clock when headless), so `isPlaying` is the same
/// with and without a device.
///
/// While the app is in the background every sound and the music pause, and they go on from
/// where they were when it comes back; the world's real-time clock stops meanwhile, so a clip
/// that was playing still plays after the return for the time it had left.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

struct Mix_Chunk;

namespace eng {

class AudioClip : public DataAsset {
  ENGINE_DATA_ASSET(AudioClip, DataAsset)

 public:
  /// Resource path of the WAV file without extension; empty: the clip's own resource path.
  std::string file;
  /// Loudness of the clip, 0 .. 1.
  float volume = 1.0f;
};

struct AudioOptions {
  /// Do not open a device (headless runs).
  bool silent = false;
  int frequency = 44100;
  /// Sounds that can play at once.
  int channels = 32;
};

/// The audio service. Add it before scenes load.
class Audio final : public Service {
 public:
  Audio(World& world, AudioOptions options);
  ~Audio() override;

  World& world() const { return world_; }
  /// True when sound really comes out (a device is open).
  bool deviceOpen() const { return open_; }
  /// Length of a clip in seconds; 0 (error logged once) when its WAV cannot be read.
  float Length(const AudioClip& clip);
  /// Starts a clip; returns the channel (or -1 when nothing plays on a device) and the
  /// length in seconds. `loops` -1 repeats for ever.
  int Start(const AudioClip& clip, float volume, int loops, float& seconds);
  /// Stops `channel` if it still plays `clip`.
  void Halt(int channel, const AudioClip& clip);
  /// Seconds on the clock that sound runs on (real time; the virtual clock when headless).
  double now() const;
  /// True while the app is in the background and the sound paused.
  bool paused() const { return paused_; }

  void OnEnterBackground() override;
  void OnEnterForeground() override;

 private:
  struct Loaded {
    Mix_Chunk* chunk = nullptr;
    float seconds = 0;
    bool failed = false;
  };
  Loaded& Load(const AudioClip& clip);

  World& world_;
  AudioOptions options_;
  bool open_ = false;
  bool paused_ = false;
  std::map<std::string, Loaded, std::less<>> clips_;
};

/// Plays clips on its object. One-shots overlap and cannot be stopped one by one; `Stop` ends
/// everything the source plays.
class AudioSource : public Component {
  ENGINE_COMPONENT(AudioSource, Component)

 public:
  Ref<AudioClip> clip;
  /// 0 .. 1, multiplied with each clip's own volume.
  float volume = 1.0f;
  bool playOnAwake = false;
  /// `Play` repeats the clip until `Stop`.
  bool loop = false;

  /// Plays `clip` (restarting it if it already plays through Play).
  void Play();
  /// Plays a clip once, over whatever plays already.
  void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);
  void Stop();
  /// True while any clip started by this source still plays.
  bool isPlaying() const;
  /// True while `which` (started by this source, as a one-shot or through Play) still plays.
  bool IsPlaying(const AudioClip& which) const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  struct Playing {
    Ref<AudioClip> clip;
    int channel;
    double endsAt;  // on Audio::now(); infinity for a loop
    bool fromPlay;
  };
  void Prune() const;
  mutable std::vector<Playing> playing_;
};

}  // namespace eng
