#pragma once
/// Captures at named moments of the game: a developer aid for the pictures a change to the look
/// is judged by. A moment is a state of the game (a scene shown, the rifle at rest or on its way
/// up, the scope, the bullet camera, a panel), not a frame number, so the pictures stay the
/// moments they are named for however long the start-up, the menu or the loading take.
///
/// Settings:
///   capture.moments = FILE   the moments to capture, in this form (JSON):
///     [{"file": "level1-rifle-at-rest.png", "scene": 2, "state": "rifle-idle"},
///      {"file": "level1-raise.png", "scene": 2, "state": "rifle-raising", "for": 0.25}]
///   capture.quit = true      end the run in the frame of the last capture
///
/// Fields of a moment: "file" the PNG to write (a relative path is taken from the working folder;
/// the window's own pixels, bars included, as the G key writes them); "scene" the scene the
/// state must be in, by index or name of the scene list (any scene without it); "state" one of
/// the states below ("shown" without it); "for" game seconds the state must have held without a
/// break before the capture (0 without it: the first frame it holds).
///
/// | state              | holds while                                                        |
/// |--------------------|--------------------------------------------------------------------|
/// | "shown"            | the scene is in, no loading window is up (a switch under way, the  |
/// |                    | window opening or closing) and no advert of the native part covers |
/// |                    | the window (a splash, a video, a native panel; a banner does not); |
/// |                    | every state below includes this                                    |
/// | "rifle-idle"       | the level's rifle is lowered and still and the view is the level's |
/// |                    | own (no bullet camera)                                             |
/// | "rifle-raising"    | the rifle is on its way up to the eye                              |
/// | "scoped"           | the scope overlay is shown                                         |
/// | "bullet-camera"    | a bullet's chase camera shows its flight                           |
/// | "accuracy-panel"   | the accuracy panel is shown (the count-up after the last kill)     |
/// | "completion-panel" | the level's completion panel is shown                              |
///
/// The moments are waited for one at a time, in the file's order: a moment is watched from the
/// frame its predecessor was captured (two may be captured in one frame). The state is looked at
/// in every frame as it is drawn (a render pass, after every update, tween and animation of the
/// frame), and the capture is of that same frame, so the picture shows the state that was seen.
/// Moments that never came are named in the log when the service ends.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace gameplay {
class SniperHolder;
}

namespace runtime {

enum class MomentState {
  Shown,
  RifleIdle,
  RifleRaising,
  Scoped,
  BulletCamera,
  AccuracyPanel,
  CompletionPanel
};

/// The name of a state in the moments file ("rifle-idle").
std::string_view MomentStateName(MomentState state);

struct Moment {
  /// The PNG file to write.
  std::string file;
  /// Scene index the state must be in; -1 for any scene.
  int scene = -1;
  MomentState state = MomentState::Shown;
  /// Game seconds the state must have held.
  double seconds = 0;
};

/// Parses the moments file form; scene names are looked up in the scene list of `world`. False
/// with `error` set ("moment 2: unknown state \"up\"") on a malformed list.
bool ParseMoments(std::string_view json, const eng::World& world, std::vector<Moment>& out,
                  std::string& error);

class CaptureMoments final : public eng::Service {
 public:
  /// Needs the World's Renderer (its pass looks at the frame). With `quitAfterLast`, the World
  /// is asked to quit in the frame of the last capture.
  CaptureMoments(eng::World& world, std::vector<Moment> moments, bool quitAfterLast);
  /// Logs a warning for each moment that was not captured.
  ~CaptureMoments() override;
  CaptureMoments(const CaptureMoments&) = delete;
  CaptureMoments& operator=(const CaptureMoments&) = delete;

  /// Moments captured so far.
  size_t taken() const { return next_; }

 private:
  void Look();
  bool Holds(const Moment& m) const;

  eng::World& world_;
  std::vector<Moment> moments_;
  bool quitAfterLast_;
  size_t next_ = 0;
  /// Game time of the first frame of the current moment's unbroken run of frames in its state.
  std::optional<double> since_;
  /// The rifle as the last frame left it, to tell a raise from a lowering; whether a tween
  /// moves it in this frame, and whether towards its raised place.
  eng::Ref<gameplay::SniperHolder> rifle_;
  float rifleDistance_ = 0;
  bool rifleMoving_ = false;
  bool raising_ = false;
  eng::Connection pass_;
};

/// With the setting "capture.moments" given: reads its file and adds CaptureMoments to `world`
/// (whose scene list and Renderer must be there). True when the setting is empty; false with
/// `error` set ("capture.moments FILE: ...") when the file cannot be read or parsed.
bool InstallCaptureMoments(eng::World& world, std::string& error);

}  // namespace runtime
