// Audio sources on the virtual clock (silent) and on SDL's file-writing audio driver.

#include "engine/audio/audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace {

struct SilentWorld {
  eng::World world{{SCOPESHOT_ASSETS, 1}};
  eng::Audio* audio;
  eng::AudioSource* source;
  SilentWorld() {
    eng::AudioOptions o;
    o.silent = true;
    audio = &world.AddService<eng::Audio>(world, o);
    source = world.CreateObject("Sound")->AddComponent<eng::AudioSource>();
  }
  eng::AudioClip* Clip(const char* name) {
    return world.assets().Load<eng::AudioClip>(std::string("Audio/") + name);
  }
};

TEST(AudioClips, EveryGameClipLoadsWithItsLength) {
  SilentWorld w;
  for (const char* name : {"bulletspawn", "reload", "headshot", "bodyhit", "bomb", "wallhit",
                           "coin", "levelcomplete"}) {
    eng::AudioClip* clip = w.Clip(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_GT(w.audio->Length(*clip), 0.2f) << name;
    EXPECT_LT(w.audio->Length(*clip), 1.5f) << name;
  }
  EXPECT_NEAR(w.audio->Length(*w.Clip("bomb")), 1.2f, 1e-3f);
}

// The committed clips are what tools/soundgen writes (samples may differ by one step where the
// maths library rounds differently on another processor).
TEST(AudioClips, CommittedClipsAreWhatTheGeneratorWrites) {
  namespace fs = std::filesystem;
  const fs::path out =
      fs::temp_directory_path() / ("scopeshot-soundgen-" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  ASSERT_EQ(std::system((std::string(SOUNDGEN_PATH) + " " + out.string()).c_str()), 0);
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
  };
  int files = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    ++files;
    const auto made = read(entry.path());
    const auto committed = read(fs::path(SCOPESHOT_ASSETS) / "Audio" / entry.path().filename());
    ASSERT_EQ(made.size(), committed.size()) << entry.path().filename();
    ASSERT_TRUE(std::equal(made.begin(), made.begin() + 44, committed.begin()))
        << "header of " << entry.path().filename();
    for (size_t i = 44; i + 1 < made.size(); i += 2) {
      const int a = static_cast<int16_t>(made[i] | (made[i + 1] << 8));
      const int b = static_cast<int16_t>(committed[i] | (committed[i + 1] << 8));
      ASSERT_LE(std::abs(a - b), 1) << entry.path().filename() << " sample " << (i - 44) / 2;
    }
  }
  fs::remove_all(out);
  EXPECT_EQ(files, 9) << "eight effects and the music";
}

// The music is one loop of half a minute or more that repeats without a click: its last sample
// runs into its first as smoothly as its samples run into each other elsewhere.
TEST(AudioClips, TheMusicIsALongLoopWithoutASeam) {
  SilentWorld w;
  eng::AudioClip* music = w.Clip("music");
  ASSERT_NE(music, nullptr);
  const float seconds = w.audio->Length(*music);
  EXPECT_GE(seconds, 30.0f);
  EXPECT_LE(seconds, 60.0f);
  EXPECT_LT(music->volume, 1.0f) << "kept under the sound effects";

  std::ifstream in(std::filesystem::path(SCOPESHOT_ASSETS) / "Audio" / "music.wav",
                   std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 44u + 4);
  auto sample = [&](size_t i) {
    return static_cast<int>(static_cast<int16_t>(bytes[44 + 2 * i] | (bytes[45 + 2 * i] << 8)));
  };
  const size_t n = (bytes.size() - 44) / 2;
  // The steepest step anywhere, and how loud the ends are: a fade or a cut at the ends would
  // make them quiet, a tail that does not wrap would jump.
  int steepest = 0, loudest = 0;
  for (size_t i = 1; i < n; ++i) {
    steepest = std::max(steepest, std::abs(sample(i) - sample(i - 1)));
    loudest = std::max(loudest, std::abs(sample(i)));
  }
  EXPECT_LE(std::abs(sample(0) - sample(n - 1)), steepest);
  int endLevel = 0;
  for (size_t i = 0; i < 200; ++i)
    endLevel = std::max({endLevel, std::abs(sample(i)), std::abs(sample(n - 1 - i))});
  EXPECT_GT(endLevel, loudest / 20) << "no fade to silence at the loop point";

  w.source->clip = music;
  w.source->loop = true;
  w.source->Play();
  w.world.RunFrames(static_cast<int>(seconds * 60) + 120, 1.0 / 60.0);
  EXPECT_TRUE(w.source->isPlaying()) << "still playing after one pass";
}

TEST(AudioSource, OneShotsOverlapAndPlayingEndsWithTheLongest) {
  SilentWorld w;
  eng::AudioClip* shot = w.Clip("bulletspawn");  // 0.35 s
  eng::AudioClip* bomb = w.Clip("bomb");         // 1.2 s
  EXPECT_FALSE(w.source->isPlaying());
  w.source->PlayOneShot(bomb);
  w.source->PlayOneShot(shot);
  EXPECT_TRUE(w.source->isPlaying());
  w.world.RunFrames(30, 1.0 / 60);  // 0.5 s: the shot is over, the bomb is not
  EXPECT_TRUE(w.source->isPlaying());
  w.world.RunFrames(45, 1.0 / 60);  // 1.25 s
  EXPECT_FALSE(w.source->isPlaying());
}

TEST(AudioSource, SoundRunsOnRealTimeNotGameTime) {
  SilentWorld w;
  w.world.time().SetTimeScale(0.1f);
  w.source->PlayOneShot(w.Clip("coin"));  // 0.35 s
  w.world.RunFrames(24, 1.0 / 60);        // 0.4 s of real time, 0.04 s of game time
  EXPECT_FALSE(w.source->isPlaying());
}

TEST(AudioSource, LoopPlaysUntilStopAndStopEndsOneShotsToo) {
  SilentWorld w;
  w.source->clip = w.Clip("coin");
  w.source->loop = true;
  w.source->Play();
  w.source->PlayOneShot(w.Clip("bomb"));
  w.world.RunFrames(120, 1.0 / 60);
  EXPECT_TRUE(w.source->isPlaying());
  w.source->Stop();
  EXPECT_FALSE(w.source->isPlaying());
}

TEST(AudioSource, MissingWavPlaysNothingAndSaysSo) {
  SilentWorld w;
  auto* clip =
      static_cast<eng::AudioClip*>(w.world.assets().Adopt(std::make_unique<eng::AudioClip>()));
  clip->file = "Audio/none";
  eng::LogCapture log;
  w.source->PlayOneShot(clip);
  EXPECT_FALSE(w.source->isPlaying());
  EXPECT_TRUE(log.Contains("Audio/none", eng::LogLevel::Error));
}

TEST(AudioDevice, SoundReachesTheDeviceWhenThereIsOne) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("scopeshot-audio-" + std::to_string(::getpid()) + ".raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    eng::World world{{SCOPESHOT_ASSETS, 1}};
    auto& audio = world.AddService<eng::Audio>(world, eng::AudioOptions{});
    ASSERT_TRUE(audio.deviceOpen());
    auto* src = world.CreateObject("Sound")->AddComponent<eng::AudioSource>();
    src->PlayOneShot(world.assets().Load<eng::AudioClip>("Audio/bulletspawn"));
    // The disk driver writes the mix at the pace of real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  ::unsetenv("SDL_AUDIODRIVER");
  ASSERT_GT(bytes.size(), 4000u);
  int loud = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                        (static_cast<uint8_t>(bytes[i + 1]) << 8));
    if (std::abs(v) > 3000) ++loud;
  }
  EXPECT_GT(loud, 100) << "the mix written by the device holds the shot";
}

// Sent to the background by a script, sound pauses on the device and on the clock that sources
// end on, and both go on from where they were on the return.
TEST(AudioBackground, SoundPausesWhileAwayAndGoesOnForTheTimeItHadLeft) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const bool device : {false, true}) {
    SCOPED_TRACE(device ? "with a device" : "silent");
    eng::World world{{SCOPESHOT_ASSETS, 1}};
    eng::AudioOptions o;
    o.silent = !device;
    auto& audio = world.AddService<eng::Audio>(world, o);
    ASSERT_EQ(audio.deviceOpen(), device);
    auto& input = world.AddService<eng::Input>(world);
    auto& script =
        static_cast<eng::ScriptedInput&>(input.AddSource(std::make_unique<eng::ScriptedInput>()));
    auto* src = world.CreateObject("Sound")->AddComponent<eng::AudioSource>();
    src->clip = world.assets().Load<eng::AudioClip>("Audio/music");
    src->loop = true;
    src->Play();
    src->PlayOneShot(world.assets().Load<eng::AudioClip>("Audio/bomb"));  // 1.2 s
    script.Background(30).Foreground(30 + 600);  // half a second in, ten seconds away

    world.RunFrames(30);
    EXPECT_TRUE(audio.paused());
    if (device) {
      EXPECT_EQ(Mix_Playing(-1), 2);
      EXPECT_EQ(Mix_Paused(-1), 2) << "every sound, the music among them";
    }
    world.RunFrames(600);
    EXPECT_FALSE(audio.paused());
    if (device) {
      EXPECT_EQ(Mix_Paused(-1), 0);
    }
    EXPECT_TRUE(src->IsPlaying(*world.assets().Load<eng::AudioClip>("Audio/bomb")));
    world.RunFrames(45);  // 0.75 s more: the bomb's 1.2 s have gone by
    EXPECT_FALSE(src->IsPlaying(*world.assets().Load<eng::AudioClip>("Audio/bomb")));
    EXPECT_TRUE(src->isPlaying()) << "the music goes on";
  }
  ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
