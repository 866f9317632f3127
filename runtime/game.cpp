#include "runtime/game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/settings/settings.h"
#include "gameplay/take_screenshot.h"
#include "runtime/assets_lookup.h"
#include "runtime/autoplay/player.h"
#include "runtime/capture_moments.h"
#include "runtime/game_start.h"
#include "runtime/loops.h"
#include "runtime/options.h"
#include "runtime/recipe.h"
#include "runtime/script_file.h"
#include "runtime/state_digest.h"

namespace runtime {

namespace {

constexpr long kDefaultHeadlessFrames = 600;

const eng::Setting<int> kAutoplayLevels{"autoplay.levels",
                                        0,
                                        "levels the autoplay player plays from its first one "
                                        "(0: on to the last level)",
                                        {.min = 0, .max = 1000}};

const eng::Setting<std::string> kDigestItems{"digest.items_file", "",
                                             "with --record or --replay: also write the items the "
                                             "state digest hashes to this file, one a line"};

int Code(Exit e) {
  return static_cast<int>(e);
}

int Autoplay(eng::World& world, const Options& options, int scene, bool trace) {
  autoplay::PlayerOptions play;
  // From the start-up scene and the menu the player goes in through the menu's start button,
  // to the stored level.
  play.firstScene = scene <= kMenuScene ? StoredLevel(world) : scene;
  scene = play.firstScene;
  if (const auto* settings = world.service<eng::Settings>())
    if (const int levels = settings->Get(kAutoplayLevels); levels > 0)
      play.lastScene = std::min(world.sceneCount() - 1, scene + levels - 1);
  play.onLevel = [](const autoplay::LevelResult& r, int place, int count) {
    std::printf("%s\n", autoplay::FormatLevel(r, place, count).c_str());
    std::fflush(stdout);
  };
  if (trace)
    play.trace = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  auto& player = world.AddService<autoplay::Player>(world, std::move(play));
  const auto done = [&player] { return player.done(); };
  eng::Renderer* renderer = world.service<eng::Renderer>();
  if (renderer && !renderer->headless())
    RunWindow(world, *renderer, options.frames.value_or(0), done);
  else
    RunHeadless(world, options.frames.value_or(0), done);
  std::printf("%s\n", autoplay::FormatSummary(player.results(), player.levelCount()).c_str());
  std::fflush(stdout);
  eng::log::Info("ran " + std::to_string(world.time().frameCount()) + " frames");
  return Code(player.cleared() == player.levelCount() ? Exit::Ok : Exit::NotCleared);
}

/// A run's recording: the file is opened at the start, so that one that cannot be written is
/// reported before the run, and written whole at its end.
struct Recording {
  std::string path;
  std::ofstream file;
  std::optional<eng::InputRecorder> recorder;
  /// The record of the stored values the run started from, the recording's first line.
  std::string storeRecord;
};

/// Reads and parses the recording to replay, with the stored values it starts from; false with
/// `error` set.
bool ReadReplay(const std::string& path, eng::ScriptedInput& script, StoredValues& store,
                std::string& error) {
  if (!ReadScriptFile(path, /*exact=*/true, script, &store, error)) {
    error = "--replay " + path + ": " + error;
    return false;
  }
  // A recording ends with its last frame; one without actions would never end a headless run.
  if (script.empty()) {
    error = "--replay " + path + ": holds no input (a recording ends with a quit)";
    return false;
  }
  return true;
}

/// Ends a run that records or replays: writes the recording and prints the state digest.
int Finish(eng::World& world, const std::string& program, Recording& recording, bool replayed,
           int code) {
  if (recording.recorder) {
    recording.file << recording.recorder->ScriptText(world.time().frameCount(),
                                                     recording.storeRecord);
    recording.file.close();
    if (!recording.file) {
      std::fprintf(stderr, "%s: --record %s: cannot write the recording\n", program.c_str(),
                   recording.path.c_str());
      code = Code(Exit::BadFiles);
    }
  }
  if (recording.recorder || replayed) {
    const std::string items = StateDigestText(world);
    std::printf("state digest %s\n", Fnv1aHex(items).c_str());
    std::fflush(stdout);
    const auto* settings = world.service<eng::Settings>();
    if (const std::string path = settings ? settings->Get(kDigestItems) : ""; !path.empty())
      if (!(std::ofstream(path, std::ios::binary | std::ios::trunc) << items)) {
        std::fprintf(stderr, "%s: %s %s: cannot write the file\n", program.c_str(),
                     kDigestItems.key().c_str(), path.c_str());
        code = Code(Exit::BadFiles);
      }
  }
  return code;
}

}  // namespace

int RunGame(const std::vector<std::string>& args, const char* argv0) {
  const std::string program =
      std::filesystem::path(argv0 ? argv0 : "scopeshot").filename().string();
  Options options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), UsageText(program).c_str());
    return Code(Exit::BadArguments);
  }
  if (options.help) {
    std::fputs(UsageText(program).c_str(), stdout);
    return Code(Exit::Ok);
  }
  if (!options.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    options.headless = true;
  const bool replay = !options.replayPath.empty();
  if (options.headless && options.scene.empty() && !options.frames && !replay)
    options.autoplay = true;
  // A replay keeps its store in memory, starting from the values the recorded run started
  // from, unless a store is named (which it then uses as it is).
  const bool replayStore = replay && !options.settings.Find(eng::kPrefsPathKey);
  if (replayStore) options.memoryPrefs = true;
  // The screenshots of a recording's G and H presses are not taken again unless asked for.
  if (replay && !options.settings.Find(gameplay::kScreenshotsKey) &&
      !options.settings.Set(gameplay::kScreenshotsKey, "false", error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return Code(Exit::BadArguments);
  }
  // A broken recording or a record file that cannot be written ends the run before it starts.
  std::shared_ptr<eng::ScriptedInput> replayScript;
  StoredValues replayValues;
  int64_t replayEnd = 0;
  if (replay) {
    replayScript = std::make_shared<eng::ScriptedInput>();
    if (!ReadReplay(options.replayPath, *replayScript, replayValues, error)) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
      return Code(Exit::BadFiles);
    }
    replayEnd = replayScript->lastFrame();
  }
  Recording recording;
  if (!options.recordPath.empty()) {
    recording.path = options.recordPath;
    recording.file.open(recording.path, std::ios::binary | std::ios::trunc);
    if (!recording.file) {
      std::fprintf(stderr, "%s: --record %s: cannot write the file\n", program.c_str(),
                   recording.path.c_str());
      return Code(Exit::BadFiles);
    }
  }
  // The player's coins are not the person's: autoplay keeps the store in memory unless a store
  // was named.
  if (options.autoplay && !options.settings.Find(eng::kPrefsPathKey)) options.memoryPrefs = true;
  // Headless autoplay prints its progress; the game's information lines would bury it (unless
  // the player's decisions are traced too, with SCOPESHOT_AUTOPLAY_TRACE set).
  const bool trace = std::getenv("SCOPESHOT_AUTOPLAY_TRACE") != nullptr;
  if (options.autoplay && options.headless && !trace)
    eng::log::SetEchoLevel(eng::LogLevel::Warning);

  eng::World world({FindAssets(options.assetsRoot, ExecutablePath(argv0)).string(), options.seed});
  eng::log::Info("assets in " + world.assets().root().string());
  Recipe recipe = RecipeFor(options);
  recipe.replay = std::move(replayScript);
  if (const Installed installed = Install(world, recipe); !installed) return Code(installed.exit);
  eng::Prefs* prefs = world.service<eng::Prefs>();
  if (replayStore && prefs)
    PutStoredValues(replayValues, *prefs);
  else if (replay && !replayValues.empty())
    eng::log::Info("--replay: the named store is used as it is, not the recording's " +
                   std::to_string(replayValues.size()) + " stored values");
  if (recording.file.is_open()) {
    // The recording starts with what the store held before anything of the run wrote to it.
    if (!StoreRecordText(prefs ? TakeStoredValues(*prefs) : StoredValues{}, recording.storeRecord,
                         error)) {
      std::fprintf(stderr, "%s: --record %s: %s\n", program.c_str(), recording.path.c_str(),
                   error.c_str());
      return Code(Exit::BadFiles);
    }
    if (eng::Input* input = world.service<eng::Input>()) recording.recorder.emplace(*input);
  }
  if (!world.LoadSceneList("scenes")) {
    std::fprintf(stderr, "%s: cannot read the scene list in %s\n", program.c_str(),
                 world.assets().root().c_str());
    return Code(Exit::BadFiles);
  }
  if (!InstallCaptureMoments(world, error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return Code(Exit::BadFiles);
  }
  eng::Renderer* renderer = world.service<eng::Renderer>();
  const bool window = renderer && !renderer->headless();

  int scene = 0;
  if (!options.scene.empty()) {
    scene = ResolveScene(world, options.scene);
    if (scene < 0) {
      std::fprintf(stderr, "%s: no scene \"%s\" (there are %d)\n", program.c_str(),
                   options.scene.c_str(), world.sceneCount());
      return Code(Exit::BadArguments);
    }
  } else if (options.autoplay) {
    if (world.sceneCount() <= kFirstLevel) {
      std::fprintf(stderr, "%s: the scene list has no levels to play\n", program.c_str());
      return Code(Exit::BadFiles);
    }
  }
  // Every other run starts in the start-up scene, whose launch screen goes on to the menu.
  if (!EnterScene(world, scene, error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return Code(Exit::BadFiles);
  }

  if (options.autoplay)
    return Finish(world, program, recording, replay, Autoplay(world, options, scene, trace));
  // A replay ends with its recording's last frame (its quit).
  const auto stop = [&world, replayEnd] {
    return replayEnd > 0 && world.time().frameCount() >= replayEnd;
  };
  if (window)
    RunWindow(world, *renderer, options.frames.value_or(0), stop);
  else
    RunHeadless(world, options.frames.value_or(replay ? 0 : kDefaultHeadlessFrames), stop);
  eng::log::Info("ran " + std::to_string(world.time().frameCount()) + " frames");
  return Finish(world, program, recording, replay, Code(Exit::Ok));
}

}  // namespace runtime
