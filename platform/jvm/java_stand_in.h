#pragma once
/// The Java side as the game's native part on the desktop, inside a JVM. The activity is a Java
/// object reached through JNI (engine/jni/jni_bridge.h); when it is the Java port of the
/// desktop stand-in (StandInActivity.java) it answers, delays, plays and fails as the C++
/// stand-in does, from the same configuration, and writes the same trace. What it shows is
/// drawn here, in the game window, from the state it reports, with the C++ stand-in's own
/// placing, pointer test and drawing (desktop::DrawNativeViews and its neighbours): the
/// rewarded video with its countdown, the splash, the banner strip and the native card; a
/// click on a close button goes back to it. Its banners take the window's one banner strip
/// (desktop::BannerSlot) as the C++ stand-in's do, from the mobile ads stand-in's as well.
///
/// The Java side keeps no clock: before each message and at each frame's native-message phase
/// it is handed the game's real time (the virtual clock in headless runs); in that phase it
/// posts the replies that are due, and they are delivered in the same phase.
///
/// Everything here runs on the game thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/jni/jni_bridge.h"
#include "platform/desktop/native_stand_in.h"
#include "platform/desktop/stand_in_view.h"
#include "platform/jvm/bridge_names.h"

namespace jvm {

/// The names the game and the Java side know each other by (bridge_names.txt).
eng::jni::ActivityNames Names();

/// Setting: every reply of the Java stand-in comes from a Java thread of its own.
inline constexpr const char* kReplyThreadKey = "native.reply_thread";

class JavaStandIn final : public eng::jni::JniActivity, public desktop::NativeViews {
 public:
  /// `world` is the World whose Native service holds this activity.
  explicit JavaStandIn(eng::World& world);
  ~JavaStandIn() override;

  /// Takes the current activity and, when it is the stand-in port, hands it `config`
  /// (`threadReplies`: every reply from a Java thread of its own). False with `error` set.
  bool Start(const desktop::NativeStandInConfig& config, bool threadReplies, std::string& error);
  /// True when the activity is the stand-in port (it has the stand-in's further methods).
  bool isStandIn() const { return m_.configure != nullptr; }

  void sendMessageToPlatform(int messageId, const std::optional<std::string>& payload) override;
  void OnPhase(eng::World& world, eng::Phase phase) override;

  bool videoShowing() const override { return (views_ & kVideo) != 0; }
  bool splashShowing() const override { return (views_ & kSplash) != 0; }
  /// The Java side shows a banner and it holds the strip (no newer banner took it).
  bool bannerShowing() const override;
  bool nativeShowing() const override { return (views_ & kNative) != 0; }
  /// Whole seconds left of the video on screen (rounded up); 0 when none.
  int videoSecondsLeft() const;
  /// Whether a press at `p` (screen pixels) is the native part's and not the game's: anywhere
  /// under a full-window view, on the native card and on the banner strip.
  bool TakesPointerAt(eng::Vec2 p) const;
  /// Hooks the drawing into the World's renderer and the pointer test into its interface, once
  /// each exists (done again at every frame until both are hooked).
  void Hook();

  /// Every message the Java side received, as trace lines ("305 \"unit\"", "101 null").
  std::vector<std::string> ReceivedLines() const;

 private:
  /// The bits of the Java side's views().
  enum View : int {
    kVideo = names::kViewVideo,
    kSplash = names::kViewSplash,
    kBanner = names::kViewBanner,
    kNative = names::kViewNative,
  };
  /// The stand-in's further methods; null when the activity lacks them.
  struct Methods {
    jmethodID configure = nullptr;
    jmethodID setTime = nullptr;
    jmethodID step = nullptr;
    jmethodID views = nullptr;
    jmethodID videoStarted = nullptr;
    jmethodID close = nullptr;
    jmethodID receivedCount = nullptr;
    jmethodID received = nullptr;
    jmethodID bannerCount = nullptr;
  };

  double Now() const;
  /// Hands the Java side the channel table's channels and native requests (`channels`, its
  /// method); false when it refuses them.
  bool HandOverChannels(JNIEnv* env, jmethodID channels);
  void SetTime();
  void Close(View view);
  /// Reads what the Java side shows.
  void ReadViews();
  /// How many banners the Java side has put up (-1 when it cannot tell).
  int BannerCount();
  void HandlePointer();
  void Draw(eng::Renderer& r);

  eng::World& world_;
  desktop::NativeStandInConfig config_;
  Methods m_;
  int views_ = 0;
  double videoStartedAt_ = -1;
  std::shared_ptr<desktop::BannerSlot> strip_;
  int bannersSeen_ = 0;
  int bannerTicket_ = 0;
  desktop::ClickTracker clicks_;
  desktop::StandInPainter painter_;
  // Last, so that they end first: nothing calls back into a half-destroyed stand-in.
  desktop::StandInHooks hooks_;
};

/// Makes the Java side the World's native part (the Native service must exist), configured as
/// the desktop stand-in would be: the maker the game inside a JVM gives the recipe. Empty, with
/// an error in the log, when there is no usable activity.
std::shared_ptr<eng::NativeActivity> InstallJavaNativePart(
    eng::World& world, const desktop::NativeStandInConfig& config);

}  // namespace jvm
