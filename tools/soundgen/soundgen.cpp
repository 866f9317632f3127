// Writes the game's sound clips as 16-bit mono WAV files, the same bytes on every run.
//
//   soundgen OUTPUT_FOLDER
//
// Each clip is a short synthesised effect: a shot, a rifle reload, a head hit, a body hit,
// a bomb, a bullet hitting a wall, a coin and a level-complete jingle; and one seamless loop of
// gentle background music (32 s).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = std::numbers::pi;

/// Repeatable white noise in [-1, 1].
class Noise {
 public:
  double Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
  }

 private:
  uint64_t state_ = 0x5eed5eed5eedull;
};

/// A one-pole low-pass filter.
struct LowPass {
  double a, y = 0;
  explicit LowPass(double cutoffHz) : a(1.0 - std::exp(-2.0 * kPi * cutoffHz / kRate)) {}
  double operator()(double x) { return y += a * (x - y); }
};

using Signal = std::vector<double>;

Signal Make(double seconds, const std::function<double(double t, int i)>& f) {
  Signal s(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = f(static_cast<double>(i) / kRate, static_cast<int>(i));
  return s;
}

double Env(double t, double attack, double decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

Signal Shot() {
  Noise n;
  LowPass lp(3000);
  return Make(0.35, [&](double t, int) {
    const double crack = lp(n.Next()) * Env(t, 0.001, 0.04);
    const double thump = std::sin(2 * kPi * (120 - 200 * t) * t) * Env(t, 0.002, 0.08);
    return 0.9 * crack + 0.6 * thump;
  });
}

Signal Reload() {
  Noise n;
  LowPass lp(5000);
  return Make(0.45, [&](double t, int) {
    double v = 0;
    for (double at : {0.0, 0.2}) {
      const double u = t - at;
      if (u >= 0)
        v += (lp(n.Next()) * 0.8 + std::sin(2 * kPi * 2200 * u) * 0.3) * Env(u, 0.0005, 0.012);
    }
    if (t > 0.05 && t < 0.17) v += n.Next() * 0.08 * std::sin(kPi * (t - 0.05) / 0.12);
    return v;
  });
}

Signal HeadHit() {
  Noise n;
  return Make(0.4, [&](double t, int) {
    const double ping =
        (std::sin(2 * kPi * 1250 * t) + 0.5 * std::sin(2 * kPi * 2630 * t)) * Env(t, 0.001, 0.09);
    const double crack = n.Next() * Env(t, 0.0005, 0.01);
    return 0.55 * ping + 0.5 * crack;
  });
}

Signal BodyHit() {
  Noise n;
  LowPass lp(600);
  return Make(0.25, [&](double t, int) {
    const double thud = std::sin(2 * kPi * (95 - 60 * t) * t) * Env(t, 0.002, 0.06);
    return 0.8 * thud + 0.7 * lp(n.Next()) * Env(t, 0.001, 0.03);
  });
}

Signal Bomb() {
  Noise n;
  LowPass lp(900), lp2(200);
  return Make(1.2, [&](double t, int) {
    const double body = lp(n.Next()) * Env(t, 0.005, 0.35);
    const double rumble = lp2(n.Next()) * 3.0 * Env(t, 0.02, 0.5) +
                          std::sin(2 * kPi * 48 * t) * 0.4 * Env(t, 0.01, 0.4);
    return 0.9 * body + 0.6 * rumble;
  });
}

Signal WallHit() {
  Noise n;
  return Make(0.3, [&](double t, int) {
    const double clank = (std::sin(2 * kPi * 523 * t) + 0.7 * std::sin(2 * kPi * 1187 * t) +
                          0.5 * std::sin(2 * kPi * 2011 * t)) *
                         Env(t, 0.001, 0.05);
    return 0.35 * clank + 0.4 * n.Next() * Env(t, 0.0005, 0.008);
  });
}

Signal Coin() {
  return Make(0.35, [&](double t, int) {
    const double f = t < 0.08 ? 988 : 1319;
    const double start = t < 0.08 ? 0 : 0.08;
    const double tone = std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * 2 * f * t);
    return 0.45 * tone * Env(t - start, 0.002, t < 0.08 ? 0.05 : 0.1);
  });
}

Signal LevelComplete() {
  const double notes[] = {523.25, 659.25, 783.99, 1046.5};
  return Make(1.2, [&](double t, int) {
    double v = 0;
    for (int k = 0; k < 4; ++k) {
      const double u = t - 0.15 * k;
      if (u < 0) continue;
      const double f = notes[k];
      const double tone = std::sin(2 * kPi * f * u) + 0.33 * std::sin(2 * kPi * 3 * f * u) +
                          0.2 * std::sin(2 * kPi * 5 * f * u);
      v += tone * Env(u, 0.005, k == 3 ? 0.4 : 0.15);
    }
    return 0.3 * v;
  });
}

double Midi(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

/// Adds a note to `s` from `start` seconds, wrapping what runs past the end to the beginning,
/// so that the clip loops without a seam.
void AddWrapped(Signal& s, double start, double seconds, const std::function<double(double u)>& f) {
  const auto first = static_cast<long>(start * kRate);
  const auto count = static_cast<long>(seconds * kRate);
  const auto n = static_cast<long>(s.size());
  for (long i = 0; i < count; ++i)
    s[static_cast<size_t>(((first + i) % n + n) % n)] += f(static_cast<double>(i) / kRate);
}

/// A soft attack, a hold and a smooth release: 0 .. 1.
double Swell(double u, double attack, double hold, double release) {
  if (u < attack) return 0.5 - 0.5 * std::cos(kPi * u / attack);
  if (u < attack + hold) return 1.0;
  const double r = (u - attack - hold) / release;
  return r < 1.0 ? 0.5 + 0.5 * std::cos(kPi * r) : 0.0;
}

/// Gentle background music: A minor, 90 beats a minute, twelve bars of Am F C G (three passes:
/// pad, arpeggio and bass; then a melody over them; then a second melody), 32 s that loop.
Signal Music() {
  constexpr double beat = 60.0 / 90.0;
  constexpr double bar = 4 * beat;
  constexpr int bars = 12;
  Signal s(static_cast<size_t>(bars * bar * kRate), 0.0);
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};  // Am F C G
  const int bass[4] = {45, 41, 48, 43};
  struct Note {
    int bar;
    double at, length;
    int midi;
  };
  const Note melody[] = {
      {4, 0, 1.5, 76},   {4, 1.5, 0.5, 74}, {4, 2, 2, 72},     {5, 0, 1, 69},  {5, 1, 1, 72},
      {5, 2, 2, 74},     {6, 0, 1.5, 76},   {6, 1.5, 0.5, 79}, {6, 2, 2, 76},  {7, 0, 2, 74},
      {7, 2, 2, 71},     {8, 0, 1, 72},     {8, 1, 1, 76},     {8, 2, 2, 81},  {9, 0, 1.5, 79},
      {9, 1.5, 0.5, 77}, {9, 2, 2, 76},     {10, 0, 1, 74},    {10, 1, 1, 72}, {10, 2, 2, 76},
      {11, 0, 3, 74},    {11, 3, 1, 71},
  };
  for (int b = 0; b < bars; ++b) {
    const int* c = chords[b % 4];
    const double t0 = b * bar;
    // Pad: each chord tone as two slightly detuned sines, swelling over the bar.
    for (int k = 0; k < 3; ++k) {
      const double f = Midi(c[k]);
      AddWrapped(s, t0, bar + 1.2, [f](double u) {
        const double v = std::sin(2 * kPi * f * 0.9985 * u) + std::sin(2 * kPi * f * 1.0015 * u);
        return 0.11 * v * Swell(u, 0.9, bar - 0.9, 1.2);
      });
    }
    // Arpeggio: eighth notes over two octaves of the chord, plucked.
    const int arp[8] = {c[0], c[2], c[0] + 12, c[1] + 12, c[2] + 12, c[1] + 12, c[0] + 12, c[2]};
    for (int i = 0; i < 8; ++i) {
      const double f = Midi(arp[i] + 12);
      AddWrapped(s, t0 + i * beat / 2, 1.2, [f](double u) {
        const double v = std::sin(2 * kPi * f * u) + 0.25 * std::sin(2 * kPi * 2 * f * u);
        return 0.16 * v * Env(u, 0.004, 0.28);
      });
    }
    // Bass on beats one and three.
    for (int i = 0; i < 2; ++i) {
      const double f = Midi(bass[b % 4]);
      AddWrapped(s, t0 + i * 2 * beat, 2 * beat + 0.6, [f](double u) {
        const double v = std::sin(2 * kPi * f * u) + 0.3 * std::sin(2 * kPi * 2 * f * u);
        return 0.3 * v * Swell(u, 0.02, 0.1, 2 * beat + 0.4) * Env(u, 0.0, 1.2);
      });
    }
  }
  // Melody: a soft flute-like sine with a slow vibrato.
  for (const Note& n : melody) {
    const double f = Midi(n.midi);
    const double hold = std::max(0.0, n.length * beat - 0.08);
    AddWrapped(s, n.bar * bar + n.at * beat, hold + 0.5, [f, hold](double u) {
      const double vib = 1.0 + 0.003 * std::sin(2 * kPi * 5.0 * u);
      const double v = std::sin(2 * kPi * f * vib * u) + 0.15 * std::sin(2 * kPi * 3 * f * u);
      return 0.22 * v * Swell(u, 0.06, hold, 0.45);
    });
  }
  return s;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

/// Writes `s` normalised to `level` of full scale. A one-shot gets 5 ms fades at both ends so
/// nothing clicks; a loop (`loop`) none, its ends already meet.
bool WriteWav(const std::string& path, const Signal& s, double level = 0.9, bool loop = false) {
  double peak = 1e-9;
  for (double v : s) peak = std::max(peak, std::abs(v));
  const size_t fade = loop ? 0 : kRate / 200;
  std::vector<uint8_t> out;
  const auto dataBytes = static_cast<uint32_t>(s.size() * 2);
  for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  Put32(out, 36 + dataBytes);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  Put32(out, dataBytes);
  for (size_t i = 0; i < s.size(); ++i) {
    double g = level / peak;
    if (i < fade) g *= static_cast<double>(i) / fade;
    if (s.size() - i < fade) g *= static_cast<double>(s.size() - i) / fade;
    const auto v = static_cast<int16_t>(std::lround(std::clamp(s[i] * g, -1.0, 1.0) * 32767));
    Put16(out, static_cast<uint16_t>(v));
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::pair<const char*, Signal (*)()> clips[] = {
      {"bulletspawn", Shot}, {"reload", Reload},
      {"headshot", HeadHit}, {"bodyhit", BodyHit},
      {"bomb", Bomb},        {"wallhit", WallHit},
      {"coin", Coin},        {"levelcomplete", LevelComplete},
  };
  for (auto& [name, make] : clips) {
    const std::string path = dir + "/" + name + ".wav";
    if (!WriteWav(path, make())) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
      return 1;
    }
  }
  const std::string music = dir + "/music.wav";
  if (!WriteWav(music, Music(), 0.7, true)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], music.c_str());
    return 1;
  }
  return 0;
}
