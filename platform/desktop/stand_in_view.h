#pragma once
/// What the desktop stand-ins (the native part's and the mobile ads SDK's) share to show their
/// placeholders in the game window: screen rectangles, the draw orders above the game's
/// interface, a painter for plain rectangles and centred one-line texts, the full-window video
/// view with its countdown, hooks into the renderer and the interface, and a click tracker for
/// their buttons.
///
/// Everything here runs on the game thread.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/math.h"

namespace eng {
class Renderer;
class World;
struct TextLayout;
}  // namespace eng

namespace desktop {

/// A rectangle in screen pixels (origin bottom left).
struct ScreenRect {
  eng::Vec2 min{0.0f};
  eng::Vec2 size{0.0f};
  bool Contains(eng::Vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  eng::Vec2 center() const { return min + size * 0.5f; }
};

/// Draw orders of the stand-ins' views: all over the game's interface, full-window views over
/// strips, the mobile ads SDK's full-window ads over the native part's.
namespace order {
int NativeBanner();
int AdBanner();
int NativePanel();
int Splash();
int NativeVideo();
int AdInterstitial();
int AdVideo();
}  // namespace order

/// What the native part's own views show over the game: the rewarded video, the splash, the
/// banner strip and the native panel. The desktop stand-in answers it, and so does the Java
/// side's; whoever plays in a person's place (the autoplay player) asks it.
class NativeViews {
 public:
  virtual ~NativeViews() = default;
  virtual bool videoShowing() const = 0;
  virtual bool splashShowing() const = 0;
  virtual bool bannerShowing() const = 0;
  virtual bool nativeShowing() const = 0;
  /// True while a view covers the whole game window (video, splash).
  bool blocksPointer() const { return videoShowing() || splashShowing(); }
  /// True while an advert the player closes or waits for is up (video, splash, native card).
  bool advertShowing() const { return videoShowing() || splashShowing() || nativeShowing(); }
};

/// The size of the screen the World's renderer draws ((0, 0) without one).
eng::Vec2 ScreenSizeOf(const eng::World& world);

/// Advert sizes are given in the units of a phone screen of 360 x 640; this is the scale to
/// the pixels of the largest such screen that fits the window, so that a wide window does not
/// get tall adverts.
inline constexpr float kPhoneWidthUnits = 360.0f;
inline constexpr float kPhoneHeightUnits = 640.0f;
float PhoneScale(eng::Vec2 screen);

/// The one banner strip of a window, shared by the stand-ins of one World: a banner that either
/// stand-in puts up takes it, and the banner that held it goes off the screen (it does not come
/// back when the newer one goes). Game thread only.
class BannerSlot {
 public:
  /// The slot of `world`'s stand-ins, made by the first that asks; it lasts while one keeps it.
  static std::shared_ptr<BannerSlot> Of(const eng::World& world);
  /// Takes the strip for a new banner; the ticket tells whether that banner still holds it.
  int Take() { return holder_ = ++last_; }
  bool Holds(int ticket) const { return ticket != 0 && ticket == holder_; }

 private:
  int last_ = 0;
  int holder_ = 0;
};

/// The close button of a full-window view, top right, for a screen of the given size.
ScreenRect FullWindowCloseButton(eng::Vec2 screen);

/// Draws rectangles and centred one-line texts with the renderer, keeping the text layouts it
/// made (one per text and size).
class StandInPainter {
 public:
  StandInPainter();
  ~StandInPainter();
  StandInPainter(const StandInPainter&) = delete;
  StandInPainter& operator=(const StandInPainter&) = delete;

  /// One line of `text` whose glyphs are centred on `at` (screen pixels); `size` in pixels.
  void Centred(eng::Renderer& r, const std::string& text, float size, eng::Vec2 at, eng::Color c,
               int order);
  /// A grey button labelled "关闭".
  void CloseButton(eng::Renderer& r, const ScreenRect& b, int order);
  /// A full-window video: dark backdrop, `title`, "剩余 N 秒", a bar of the part `played`
  /// (0 .. 1) along the bottom, and the close button.
  void Video(eng::Renderer& r, const std::string& title, int secondsLeft, double played, int order);

 private:
  const eng::TextLayout& Text(eng::Renderer& r, const std::string& text, float size);
  std::map<std::pair<std::string, int>, std::unique_ptr<eng::TextLayout>> layouts_;
};

/// A stand-in's drawing (an overlay source of the renderer) and its pointer test (a pointer
/// blocker of the interface), hooked once each exists. Both end with this object; keep it
/// last among the members of the stand-in whose `this` the functions capture.
class StandInHooks {
 public:
  /// Asked before the interface's other blockers.
  static constexpr int kBlockerPriority = 1000;

  /// Hooks what is not hooked yet and can be (call again once a frame until both are).
  void Hook(eng::World& world, const std::function<bool(eng::Vec2)>& takesPointerAt,
            const std::function<void(eng::Renderer&)>& draw);

 private:
  eng::Connection blocker_;
  eng::Connection overlay_;
};

/// Turns the frame's pointer events into clicks of a stand-in's buttons: a click is a press
/// and a release of the same pointer (the mouse, or one finger) on the same button, whatever
/// the other pointers do meanwhile. Buttons are numbered by the stand-in; 0 is none.
class ClickTracker {
 public:
  /// Calls `clicked(button)` for every click among this frame's pointer events; `buttonAt`
  /// tells which button lies under a point. Presses that a panel takes are left alone.
  void Track(const eng::World& world, const std::function<int(eng::Vec2)>& buttonAt,
             const std::function<void(int)>& clicked);
  /// Forgets a press in progress (its view went away).
  void Reset() { pressed_.clear(); }

 private:
  // The button each pointer held down pressed (0: none).
  std::vector<std::pair<int, int>> pressed_;
};

}  // namespace desktop
