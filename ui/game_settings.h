#pragma once
/// The player's settings, kept in the preferences store: sound effects on or off ("SoundOn",
/// 1 by default), background music on or off ("MusicOn", 1 by default; independent of the
/// sound effects) and the aim sensitivity, a factor on the main camera's turning speed
/// ("AimSensitivity", 1.0 by default, kept within 0.5 .. 2.0). The settings window writes
/// them; the sound manager, the music player and the main camera read them.

#include <algorithm>

#include "engine/prefs/prefs.h"

namespace ui::settings {

inline constexpr const char* kSoundOnKey = "SoundOn";
inline constexpr const char* kMusicOnKey = "MusicOn";
inline constexpr const char* kAimSensitivityKey = "AimSensitivity";
inline constexpr float kMinSensitivity = 0.5f;
inline constexpr float kMaxSensitivity = 2.0f;
inline constexpr float kSensitivityStep = 0.25f;

inline bool SoundOn(const eng::Prefs* prefs) {
  return !prefs || prefs->GetInt(kSoundOnKey, 1) != 0;
}
inline void SetSoundOn(eng::Prefs* prefs, bool on) {
  if (prefs) prefs->SetInt(kSoundOnKey, on ? 1 : 0);
}

inline bool MusicOn(const eng::Prefs* prefs) {
  return !prefs || prefs->GetInt(kMusicOnKey, 1) != 0;
}
inline void SetMusicOn(eng::Prefs* prefs, bool on) {
  if (prefs) prefs->SetInt(kMusicOnKey, on ? 1 : 0);
}

inline float AimSensitivity(const eng::Prefs* prefs) {
  const float f = prefs ? prefs->GetFloat(kAimSensitivityKey, 1.0f) : 1.0f;
  return f == f ? std::clamp(f, kMinSensitivity, kMaxSensitivity) : 1.0f;  // NaN: the default
}
inline void SetAimSensitivity(eng::Prefs* prefs, float f) {
  if (prefs) prefs->SetFloat(kAimSensitivityKey, std::clamp(f, kMinSensitivity, kMaxSensitivity));
}

}  // namespace ui::settings
