/*
 * Turns the command line into an Options value and writes the help text. Parsing goes in two
 * steps: a pass over the arguments fills the plain fields and sets aside whatever ends up as a
 * setting, then those are applied to the settings in a fixed order of precedence. The first
 * problem ends the parse with a message for the user. The help text joins hand-written option
 * descriptions with the list of declared settings.
 */
#include "runtime/options.h"

#include <array>
#include <charconv>
#include <optional>

#include "engine/prefs/prefs.h"
#include "platform/desktop/native_stand_in.h"

namespace runtime {

namespace {
// Accepts the text only when the whole of it is a number in range for T. "12x" fails because the
// parse stops at the x, and an empty text, a leading space or a plus sign fails at once. For an
// unsigned T a minus sign fails too, so a seed of -1 is refused. After a failure out may already
// hold the leading digits, so use it only on true.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

// The program name must not be in args: the loop starts at index 0 and would report it as an
// unknown argument. On false, out keeps whatever was filled in before the problem, so it should be
// dropped. memoryPrefs is left alone here and is the caller's to decide.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  // These lists hold back everything that becomes a setting until all arguments are read, because
  // precedence follows the kind of option and not its position.
  std::vector<std::string> settingsFiles;
  std::vector<std::string> assignments;
  std::optional<std::string> prefsPath;
  // Options that stand for one setting: (option, setting key, value).
  std::vector<std::array<std::string, 3>> named;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the current one and moves i onto it, so the loop does not read it
    // again as an option. It is taken whatever it looks like: "--assets --headless" gives a folder
    // named "--headless". At the end of the list it sets the error and returns null, and the
    // caller only has to return false.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        error = a + " needs " + what;
        return nullptr;
      }
      return &args[++i];
    };
    // Parsing goes on after this, so a bad argument later in the line still fails the parse even
    // when help was asked for.
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--headless") {
      out.headless = true;
    } else if (a == "--autoplay") {
      out.autoplay = true;
    } else if (a == "--frames") {
      const std::string* v = value("a number of frames");
      if (!v) return false;
      long n = 0;
      // Zero passes and is stored, which differs from leaving the option out: frames then holds 0
      // instead of being unset.
      if (!ParseNumber(*v, n) || n < 0) {
        error = "--frames needs a whole number of at least 0, not \"" + *v + "\"";
        return false;
      }
      out.frames = n;
    } else if (a == "--scene") {
      const std::string* v = value("a scene index or name");
      if (!v) return false;
      if (v->empty()) {
        error = "--scene needs a scene index or name";
        return false;
      }
      // Kept as text, because there is no World here whose scene list could be searched. Whether
      // such a scene exists is found out later, by ResolveScene.
      out.scene = *v;
    } else if (a == "--assets") {
      const std::string* v = value("a folder");
      if (!v) return false;
      // An empty folder is let through, as it means the same as leaving the option out.
      out.assetsRoot = *v;
    } else if (a == "--seed") {
      const std::string* v = value("a number");
      if (!v) return false;
      if (!ParseNumber(*v, out.seed)) {
        error = "--seed needs a whole number, not \"" + *v + "\"";
        return false;
      }
    } else if (a == "--settings") {
      const std::string* v = value("a settings file");
      if (!v) return false;
      // This option and --set add to their lists and may be repeated, while a repeated --prefs,
      // --scene or --record keeps the last value.
      settingsFiles.push_back(*v);
    } else if (a == "--set") {
      const std::string* v = value("key=value");
      if (!v) return false;
      assignments.push_back(*v);
    } else if (a == "--prefs") {
      const std::string* v = value("a file");
      if (!v) return false;
      if (v->empty()) {
        error = "--prefs needs a file";
        return false;
      }
      prefsPath = *v;
    } else if (a == "--record" || a == "--replay") {
      const std::string* v = value("a file");
      if (!v) return false;
      if (v->empty()) {
        error = a + " needs a file";
        return false;
      }
      (a == "--record" ? out.recordPath : out.replayPath) = *v;
    } else if (a == "--channel" || a == "--server" || a == "--native-trace") {
      // The three shorthands share one branch and differ only in the hint and the setting key. The
      // value is not checked here; the settings refuse a bad one when it is applied below.
      const std::string* v = value(a == "--channel"  ? "a channel number 1..6"
                                   : a == "--server" ? "dev_server or public_server"
                                                     : "a file");
      if (!v) return false;
      const char* key = a == "--channel"  ? desktop::kChannelKey
                        : a == "--server" ? desktop::kServerKey
                                          : desktop::kTraceKey;
      // The option goes along with the key and value so that a later error can name what the user
      // typed and not the setting behind it.
      named.push_back({a, key, *v});
    } else {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
  }
  // Checked after the loop, so the clash is found in whichever order the two options came.
  if (!out.replayPath.empty() && out.autoplay) {
    error = "--replay plays a recording without the autoplay player; leave out --autoplay";
    return false;
  }
  // Files first, then single values, so the command line wins whatever the order.
  for (const std::string& f : settingsFiles)
    if (!out.settings.LoadFile(f, error)) return false;
  // Assignments run in the order given, so of two for the same key the later one holds.
  for (const std::string& s : assignments)
    if (!out.settings.SetAssignment(s, error)) {
      error = "--set: " + error;
      return false;
    }
  // Comes after the assignments, so --prefs wins over a --set of the same key. Without the option
  // the key is not touched, and a path from a settings file stays in force.
  if (prefsPath && !out.settings.Set(eng::kPrefsPathKey, *prefsPath, error)) return false;
  // Applied last, so a shorthand beats both a file and --set: "--channel 3 --set native.channel=5"
  // ends with channel 3, although the assignment stands later in the line.
  for (const auto& [option, key, v] : named)
    if (!out.settings.Set(key, v, error)) {
      error = option + ": " + error;
      return false;
    }
  return true;
}

// Built anew at each call, with the declared settings spliced in by DescribeSettings, so a new
// setting shows up without an edit here. The rest is written by hand and has to be kept in step
// with the code: the option list with ParseOptions, the default seed with Options::seed, and the
// exit codes with the Exit enum in runtime/recipe.h.
std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [options]\n"
         "\n"
         "  --help           show this text and exit\n"
         "  --headless       run without a window or sound, on a virtual clock, as fast as the\n"
         "                   machine allows (the default when there is no display)\n"
         "  --autoplay       let the autoplay player clear the levels through the game's\n"
         "                   controls, one progress line per level and a summary (the default\n"
         "                   of a headless run without --scene or --frames); with a display\n"
         "                   it plays in the window (SCOPESHOT_AUTOPLAY_TRACE=1 in the\n"
         "                   environment prints the player's every decision on stderr)\n"
         "  --frames N       stop after N frames\n"
         "  --scene S        start in scene S (an index or a name of the scene list); the\n"
         "                   window starts at the level stored under \"level\" (default 2),\n"
         "                   autoplay at the first level. Past the start-up scene, S comes\n"
         "                   with what that scene keeps for the whole run (the SDK root, the\n"
         "                   message receiver, the reporter), without its launch screen and\n"
         "                   start chain\n"
         "  --assets DIR     read the asset files from DIR\n"
         "  --seed N         seed of the random generator (default 1)\n"
         "  --settings FILE  read settings from FILE (lines of key = value; may be repeated)\n"
         "  --set KEY=VALUE  set one setting (wins over settings files)\n"
         "  --prefs PATH     keep the preferences store in the file PATH (autoplay keeps them\n"
         "                   in memory unless this is given)\n"
         "  --record FILE    write the input of this run (keys and pointer, the autoplay\n"
         "                   player's too) to FILE in the input.script form, after a record\n"
         "                   of the stored values the run began with, ending with a quit at\n"
         "                   the run's last frame\n"
         "  --replay FILE    play the input of FILE, a recording, in place of input.script and\n"
         "                   without the autoplay player, and end when it ends; the preferences\n"
         "                   stay in memory, starting from the recorded values, unless --prefs\n"
         "                   is given; G and H write no screenshots unless dev.screenshots is\n"
         "                   given as true. Give it the options and settings of the recorded\n"
         "                   run (--seed, --scene, headless.*). A headless recording replays\n"
         "                   exactly, on the virtual clock; a window replays the input at its\n"
         "                   own frame times.\n"
         "                   Both end with a line \"state digest <16 hex digits>\", a hash of the\n"
         "                   frame count and game time, the pose of every rigid body (0.1 mm,\n"
         "                   1e-5 of a quaternion), each level manager's enemy count and shown\n"
         "                   accuracy, and every preference (user_uuid by its length only);\n"
         "                   digest.items_file writes what it hashes\n"
         "  --channel N      channel the native stand-in reports: 1 OPPO, 2 VIVO, 3 Huawei,\n"
         "                   4 Ohayoo, 5 XiaoMi, 6 HONOR (setting native.channel)\n"
         "  --server KIND    server kind it reports: dev_server or public_server (native.server)\n"
         "  --native-trace FILE  write every message sent to the native part to FILE\n"
         "                   (native.trace)\n"
         "\n"
         "Settings:\n" +
         eng::DescribeSettings() +
         "\n"
         "Exit codes: 0 normal end, 1 autoplay left a level uncleared, 2 bad arguments or "
         "settings,\n"
         "3 unreadable or broken files.\n";
}

}  // namespace runtime
