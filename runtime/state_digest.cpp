/*
 * Writes a world's state as text, one item after another, and hashes that text, so two runs can be
 * compared by 16 digits or, where they differ, line by line. Time and body poses are rounded to
 * whole units before they are printed; preference floats are printed with nine significant digits.
 * The hash covers each byte, so the order of the sections, the separators and the rounding units
 * all belong to the result: changing one of them changes the digest of an unchanged state.
 */
#include "runtime/state_digest.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "gameplay/ingamemanager.h"

namespace runtime {

namespace {

/// Installation ids differ from run to run by design.
constexpr const char* kInstallationIdKey = "user_uuid";

/// `value` in whole units of 1/`perUnit`, with a word for what has no whole number.
std::string Units(double value, double perUnit) {
  // NaN is handled first because it cannot be converted to an integer. An ordinary value such as
  // 1.23456 with 1e4 units scales to 12345.6 and prints as "12346".
  if (std::isnan(value)) return "nan";
  const double scaled = std::round(value * perUnit);
  // The bound lies just under the int64_t maximum of about 9.22e18, so the cast below stays
  // defined. Finite values beyond it print like infinities.
  if (!(std::fabs(scaled) < 9.0e18)) return value < 0 ? "-inf" : "inf";
  char text[32];
  // +0.0 for -0.0: both round to the integer 0.
  std::snprintf(text, sizeof text, "%" PRId64, static_cast<int64_t>(scaled));
  return text;
}

// Puts the space before each field but the first, so {"pref", "k", "int", "5"} becomes "pref k int
// 5" and a line break.
void Line(std::string& out, std::initializer_list<std::string> fields) {
  bool first = true;
  for (const std::string& f : fields) {
    if (!first) out += ' ';
    out += f;
    first = false;
  }
  out += '\n';
}

}  // namespace

std::string Fnv1aHex(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // The bytes must be unsigned: where char is signed, a byte of 0x80 or more would be
  // sign-extended and flip the upper bits of the hash. Empty text returns the starting value.
  for (unsigned char c : text) {
    hash ^= c;
    // The product wraps modulo 2^64, which the algorithm relies on and unsigned arithmetic
    // guarantees.
    hash *= 0x100000001b3ull;
  }
  // Sixteen digits and the terminator; the zero padding keeps the length fixed when the hash has
  // leading zeros.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, hash);
  return hex;
}

std::string StateDigestText(eng::World& world) {
  std::string out;
  Line(out, {"frame", std::to_string(world.time().frameCount())});
  Line(out, {"time", Units(world.time().timeAsDouble(), 1e6)});

  constexpr double kPositionUnits = 1e4;  // per metre
  constexpr double kRotationUnits = 1e5;
  for (const eng::Rigidbody* body : world.FindObjectsOfType<eng::Rigidbody>(true)) {
    const eng::Transform& t = body->transform();
    const eng::Vec3 p = t.position();
    eng::Quat q = t.rotation();
    if (q.w < 0) q = -q;  // q and -q are the same rotation
    Line(out, {"body", body->gameObject()->Path(), Units(p.x, kPositionUnits),
               Units(p.y, kPositionUnits), Units(p.z, kPositionUnits), Units(q.w, kRotationUnits),
               Units(q.x, kRotationUnits), Units(q.y, kRotationUnits), Units(q.z, kRotationUnits)});
  }

  for (const gameplay::Ingamemanager* level :
       world.FindObjectsOfType<gameplay::Ingamemanager>(true))
    Line(out, {"level", level->gameObject()->Path(), "enemies", std::to_string(level->totalenemes),
               "shown", std::to_string(level->i)});

  // A world without a preferences service simply adds no "pref" lines.
  if (const eng::Prefs* prefs = world.service<eng::Prefs>()) {
    for (const std::string& key : prefs->Keys()) {
      switch (prefs->TypeOf(key)) {
        case eng::Prefs::Type::Int:
          Line(out, {"pref", key, "int", std::to_string(prefs->GetInt(key))});
          break;
        case eng::Prefs::Type::Float: {
          char text[32];
          std::snprintf(text, sizeof text, "%.9g", static_cast<double>(prefs->GetFloat(key)));
          Line(out, {"pref", key, "float", text});
          break;
        }
        case eng::Prefs::Type::String: {
          const std::string value = prefs->GetString(key);
          if (key == kInstallationIdKey)
            Line(out, {"pref", key, "text-length", std::to_string(value.size())});
          else  // the length first, so that a value holding a line break reads as one item
            Line(out, {"pref", key, "text", std::to_string(value.size()), value});
          break;
        }
        case eng::Prefs::Type::None:
          break;
      }
    }
  }
  return out;
}

std::string StateDigest(eng::World& world) {
  return Fnv1aHex(StateDigestText(world));
}

}  // namespace runtime
