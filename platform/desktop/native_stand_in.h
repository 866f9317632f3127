#pragma once
/// The desktop stand-in for the app's native part: it plays the channels' native side as the
/// game expects it, inside the game window.
///
/// - "getInfo" answers with the configured channel, server kind, company and QQ.
/// - Start-up messages (advert SDK x01, game centre x02, login x07) are answered with result
///   code 1 after `replyDelaySeconds` of real time (the virtual clock in headless runs).
/// - A rewarded video (x05) shows a full-window overlay with a countdown and a close button:
///   watched to the end it is answered with 1, closed early with 0.
/// - A native advert (x04, 210) is a card in the lower part of the window, above the banner
///   strip and clear of the centre (the aim point), with a close button; the rest of the game
///   stays visible and playable. At most one is shown per `nativeIntervalSeconds` of real time
///   (45; 0: every request), counted from the last one shown; a request in between puts up no
///   card and is "not filled". 104, 210, 304 and 504 are answered in the next frame: 1 when the
///   card is up, `kNativeNotFilled` when not filled: the channels' native requests in the
///   channel table (platform/channels.h), which also says which ids are channel messages.
/// - Splash (x06) and banner (x03) adverts show placeholders: the splash over the whole window
///   for `splashSeconds`, the banner as a strip along the bottom until its close button or the
///   next banner of either stand-in (the window has one strip, BannerSlot). They are not
///   answered.
/// - Anything else is only traced.
/// - For tests, a fault per message id (or for every id) changes the reply: `Fail` answers 0,
///   `Silent` answers nothing, `Twice` answers twice in the same frame, `Garble` answers with
///   text that is not JSON. An id that is normally not answered is answered under `Fail`,
///   `Twice` and `Garble`.
/// - Every message received is written to the trace (a file, if set, and `received()`), one
///   line per message: the id, a blank, then the payload as a JSON string, or null when absent.
///
/// Replies go through the World's Native service to the receiver object "MessageMaster".

#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/native/native.h"
#include "platform/desktop/stand_in_view.h"

namespace eng {
class Renderer;
class Settings;
}  // namespace eng

namespace desktop {

/// Setting keys of the stand-in (the command line's --channel, --server and --native-trace set
/// the first three).
inline constexpr const char* kChannelKey = "native.channel";
inline constexpr const char* kServerKey = "native.server";
inline constexpr const char* kTraceKey = "native.trace";

enum class ReplyFault { None, Fail, Silent, Twice, Garble };

/// The answer to a native advert request that the stand-in leaves unfilled (paced out).
inline constexpr int kNativeNotFilled = 0;

struct NativeStandInConfig {
  int channel = 3;
  std::string serverType = "public_server";
  std::string company = "本地测试公司";
  std::string qq = "10000";
  /// Real seconds before a start-up or login reply.
  double replyDelaySeconds = 0.5;
  /// Length of a rewarded video, real seconds.
  double videoSeconds = 5;
  /// Least real seconds from one native advert shown to the next; requests in between are
  /// answered not filled. 0: every request is shown.
  double nativeIntervalSeconds = 45;
  /// How long the splash placeholder stays, real seconds.
  double splashSeconds = 2;
  /// Faults by message id; `anyFault` applies to ids without their own.
  std::map<int, ReplyFault> faults;
  ReplyFault anyFault = ReplyFault::None;
  /// File the trace is written to (truncated when the stand-in starts); empty: none.
  std::string tracePath;

  /// Parses "305=fail,101=twice,*=silent" (faults none, fail, silent, twice, garble). False with
  /// `error` set on a malformed text.
  bool ParseFaults(std::string_view text, std::string& error);
  /// The settings "native.*" of `settings` (defaults without it). False with `error` set when
  /// the faults text is malformed.
  static bool FromSettings(const eng::Settings* settings, NativeStandInConfig& out,
                           std::string& error);
  /// True when the settings ask for the stand-in ("native.stand_in", on by default).
  static bool Enabled(const eng::Settings* settings);
};

class NativeStandIn final : public eng::NativeActivity, public NativeViews {
 public:
  /// `world` is the World whose Native service holds this activity.
  NativeStandIn(eng::World& world, NativeStandInConfig config);
  ~NativeStandIn() override;

  std::string getInfo() override;
  void sendMessageToPlatform(int messageId, const std::optional<std::string>& payload) override;
  void OnPhase(eng::World& world, eng::Phase phase) override;

  struct Received {
    int id;
    std::optional<std::string> payload;
  };
  /// Every message received, in order.
  const std::vector<Received>& received() const { return received_; }
  /// The trace line of one message.
  static std::string TraceLine(int id, const std::optional<std::string>& payload);

  NativeStandInConfig& config() { return config_; }
  /// Sets the fault of one id (ReplyFault::None removes it).
  void SetFault(int id, ReplyFault fault);

  // What is on screen ------------------------------------------------------------------------
  bool videoShowing() const override { return video_.has_value(); }
  /// Whole seconds left of the video on screen (rounded up); 0 when none.
  int videoSecondsLeft() const;
  bool splashShowing() const override { return splashUntil_.has_value(); }
  /// The banner strip is this stand-in's (not closed, nor taken by a newer banner).
  bool bannerShowing() const override;
  bool nativeShowing() const override { return native_; }
  /// Whether a press at `p` (screen pixels) is the stand-in's and not the game's: anywhere
  /// under a full-window view, on the native card and on the banner strip. The interface (eng::ui::UiSystem)
  /// asks this through a pointer blocker before its own controls.
  bool TakesPointerAt(eng::Vec2 p) const;
  /// Hooks the overlay into the World's renderer and the pointer blocker into its interface,
  /// once each exists (done again at every phase until both are hooked). Both hooks end with
  /// the stand-in.
  void Hook();
  /// Where the views lie, in screen pixels for a screen of the given size. The banner strip is
  /// a phone screen's width (360 units, PhoneScale) by 56 units, centred along the bottom; the
  /// native card 92 % of that width, from 64 to 214 units up, so that it stays above the strip
  /// and below the middle of the window.
  static ScreenRect VideoCloseButton(eng::Vec2 screen);
  static ScreenRect NativeCard(eng::Vec2 screen);
  static ScreenRect NativeCloseButton(eng::Vec2 screen);
  static ScreenRect BannerStrip(eng::Vec2 screen);
  static ScreenRect BannerCloseButton(eng::Vec2 screen);
  /// Replies scheduled and not yet posted.
  int pendingReplies() const { return static_cast<int>(pending_.size()); }

 private:
  struct Pending {
    double due;  // real seconds since start
    int id;
    int code;
    ReplyFault fault;
  };
  struct Video {
    int id;
    double started;
    ReplyFault fault;
  };

  double Now() const;
  ReplyFault FaultOf(int id) const;
  /// Whether a native request now gets a card (the interval since the last one has passed).
  bool FillsNative() const;
  void Schedule(int id, int code, double delay);
  void Post(int id, int code, ReplyFault fault);
  void Trace(int id, const std::optional<std::string>& payload);
  void Step();
  void HandlePointer();
  void Draw(eng::Renderer& r);
  eng::Vec2 ScreenSize() const;

  eng::World& world_;
  NativeStandInConfig config_;
  std::vector<Received> received_;
  std::unique_ptr<std::ofstream> trace_;
  std::vector<Pending> pending_;
  std::optional<Video> video_;
  std::optional<double> splashUntil_;
  std::shared_ptr<BannerSlot> strip_;
  bool banner_ = false;
  int bannerTicket_ = 0;
  bool native_ = false;
  std::optional<double> lastNativeShown_;
  ClickTracker clicks_;
  StandInPainter painter_;
  // Last, so that they end first: nothing calls back into a half-destroyed stand-in.
  StandInHooks hooks_;
};

// The views of the desktop's native parts ------------------------------------------------------
// The stand-in above and the Java side's (platform/jvm/java_stand_in.h) place, press and draw
// their views alike: from what they report through NativeViews and NativeStandIn's geometry.

/// The close buttons of the views, numbered for a ClickTracker (None is 0).
enum class NativeButton { None, VideoClose, NativeClose, BannerClose };
/// The close button under a press at `p` (screen pixels), the topmost view first: a full-window
/// view and the native card leave the views below them no press.
NativeButton NativeButtonAt(const NativeViews& views, eng::Vec2 screen, eng::Vec2 p);
/// Whether a press at `p` is the native part's and not the game's: anywhere under a
/// full-window view, on the native card and on the banner strip the native part holds.
bool NativeViewsTakePointerAt(const NativeViews& views, eng::Vec2 screen, eng::Vec2 p);
/// How far the rewarded video on screen is.
struct VideoProgress {
  int secondsLeft = 0;
  double played = 0;  // 0 .. 1
};
/// Draws the views on screen: the banner strip, the native card, the splash and the video (at
/// `video`). `maker` names the native part in their labels: "本地模拟" gives "横幅广告（本地模拟）".
void DrawNativeViews(eng::Renderer& r, StandInPainter& painter, const NativeViews& views,
                     const VideoProgress& video, const std::string& maker);

/// Installs the stand-in as the current activity of the World's Native service (which must
/// exist) and returns it.
std::shared_ptr<NativeStandIn> InstallNativeStandIn(eng::World& world, NativeStandInConfig config);

}  // namespace desktop
