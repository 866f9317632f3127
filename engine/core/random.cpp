/*
 * Turns one 64-bit seed into a repeatable stream of random numbers, and a clock time into local
 * calendar fields. Both Range methods and Value draw through NextU64, which advances the four
 * state words, so the order of calls decides what a caller gets.
 */
#include "engine/core/random.h"

#include <ctime>

namespace eng {
namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
  for (auto& s : s_) s = SplitMix(seed);
}

uint64_t Random::NextU64() {  // xoshiro256**
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

double Random::Value() {
  // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and never 1.
  return static_cast<double>(NextU64() >> 11) * 0x1.0p-53;
}

float Random::Range(float min, float max) {
  return min + static_cast<float>(Value()) * (max - min);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened before subtracting because int could overflow: from -2147483648 to 2147483647 the span
  // is 4294967295.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(NextU64() % span));
}

WallClock::Civil WallClock::NowCivil() const {
  const std::time_t t = std::chrono::system_clock::to_time_t(Now());
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
          tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

}  // namespace eng
