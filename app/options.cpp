/*
 * Turns command-line arguments into Options in one pass from left to right, so a repeated option
 * keeps its last value. Results are written as they are read: after a false return, out may be
 * partly filled and error says why.
 */
#include "app/options.h"

#include <charconv>

namespace app {

namespace {
// Accepts only a text that is a number from end to end and fits T; "12x", "+5" and an empty text
// fail.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i past the value, so the loop does not read it as an option. The next argument is
    // taken whatever it looks like: "--frames --headless" fails as a bad number.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        error = a + " needs " + what;
        return nullptr;
      }
      return &args[++i];
    };
    // Parsing goes on after this, so a later bad argument still fails.
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--headless") {
      out.headless = true;
    } else if (a == "--frames") {
      const std::string* v = value("a number of frames");
      if (!v) return false;
      // Held in a local until the range check has passed.
      long n = 0;
      if (!ParseNumber(*v, n) || n < 0) {
        error = "--frames needs a whole number of at least 0, not \"" + *v + "\"";
        return false;
      }
      out.frames = n;
    } else if (a == "--scene") {
      const std::string* v = value("a scene index or name");
      if (!v) return false;
      // Whether the scene exists is not checked here.
      if (v->empty()) {
        error = "--scene needs a scene index or name";
        return false;
      }
      out.scene = *v;
    } else if (a == "--assets") {
      const std::string* v = value("a folder");
      if (!v) return false;
      out.assetsRoot = *v;
    } else if (a == "--seed") {
      const std::string* v = value("a number");
      if (!v) return false;
      if (!ParseNumber(*v, out.seed)) {
        error = "--seed needs a whole number, not \"" + *v + "\"";
        return false;
      }
    } else {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
  }
  return true;
}

// The default seed is written out as text, so it must be kept in step with Options.
std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [options]\n"
         "\n"
         "  --help           show this text and exit\n"
         "  --headless       run without a window or sound, on a virtual clock, as fast as the\n"
         "                   machine allows (the default when there is no display)\n"
         "  --frames N       stop after N frames\n"
         "  --scene S        start in scene S (an index or a name of the scene list)\n"
         "  --assets DIR     read the asset files from DIR\n"
         "  --seed N         seed of the random generator (default 1)\n"
         "\n"
         "Exit codes: 0 normal end, 2 bad arguments, 3 unreadable or broken files.\n";
}

}  // namespace app
