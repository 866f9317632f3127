#pragma once
/// The platform side's shared declarations: the channel numbers and server kinds, the state the
/// native part reports at start, and the package-kind flags.
///
/// Message ids between the game and the native part are 100 × channel + event id (OPPO
/// 100-199, VIVO 200-299, Huawei 300-399, Ohayoo 400-499, XiaoMi 500-599, HONOR 600-699), and
/// -2 (open the privacy-policy page). Replies are JSON objects with the integers "iMsgId" (the id
/// answered) and "iPararm1" (the result code: 1 success, anything else failure).

#include <optional>
#include <string>

#include "framework/per_world.h"

namespace eng {
class World;
}

/// Channel numbers, server kinds and the platform state of this run. Class-wide; never
/// instantiated for use. The state belongs to the current World (framework/per_world.h): a new
/// World starts from the values below.
class PlatformMessage {
 public:
  static constexpr int PLATFORM_EDITOR = 0;
  static constexpr int PLATFORM_OPPO = 1;
  static constexpr int PLATFORM_VIVO = 2;
  static constexpr int PLATFORM_HUAWEI = 3;
  static constexpr int PLATFORM_Ohayoo = 4;
  static constexpr int PLATFORM_XiaoMi = 5;
  static constexpr int PLATFORM_HONOR = 6;
  static constexpr const char* SERVER_DEV = "dev_server";
  static constexpr const char* SERVER_PUBLIC = "public_server";
  static constexpr int PROTOCOL_TEXTONE = 1;
  static constexpr int PROTOCOL_TEXTTWO = 2;
  static constexpr const char* SCENE_STARE = "Start";
  static constexpr const char* SCENE_GAME = "Game";

  /// Server kind reported by the native part ("dev_server" or "public_server"); unset until the
  /// game entry fills it.
  static inline fw::PerWorld<std::optional<std::string>> mServertype;
  /// Channel number of this build (1..6), reported by the native part; 0 until set.
  static inline fw::PerWorld<int> mChannel{0};
  /// Company name and QQ contact reported by the native part; unset until filled.
  static inline fw::PerWorld<std::optional<std::string>> mCompany;
  static inline fw::PerWorld<std::optional<std::string>> mQQ;
  /// Full address of the remote start-up configuration file "qzvrplwd.txt". Taken from the
  /// setting "platform.config_url" by `LoadSettings`; the local service stand-in until then.
  static constexpr const char* kDefaultUrl = "http://127.0.0.1:18080/qzvrplwd.txt";
  static inline fw::PerWorld<std::string> url{kDefaultUrl};
  /// This channel's remote switch from that file; false until set.
  static inline fw::PerWorld<bool> mNetSwitch{false};

  /// Reads the settings of this class from the World's settings (defaults without them).
  static void LoadSettings(eng::World& world);
};

/// Package-kind flags. Declared for the build set-up; the channel in force is always
/// `PlatformMessage::mChannel`.
class SDKPlatform {
 public:
  static constexpr int PLATFORM_OPPO_APK = 1;
  static constexpr int PLATFORM_VIVO_APK = 1;
  static constexpr int PLATFORM_HW_APK = 1;
  static constexpr int PLATFORM_XM_APK = 1;
  static constexpr int PLATFORM_MMY_APK = 1;
  static constexpr int PLATFORM_OPPO_RPK = 1;
  static constexpr int PLATFORM_VIVO_RPK = 1;
  static constexpr int PLATFORM_HW_RPK = 1;
  static inline int mChannel = 0;
};
