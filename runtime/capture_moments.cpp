/*
 * Saves a picture of the screen whenever the running game reaches the next state on a list. The
 * settings name a moments file, which is parsed and checked as a whole before a service is added
 * to the World. That service hangs a pass on the renderer, and each run of the pass tests the
 * first moment not yet taken against the live scene. Moments are therefore taken strictly in list
 * order, and one that never comes holds back those after it. The Settings and Renderer services
 * must be in the World before installation, and so must its scene list, since scenes are checked
 * while parsing.
 */
#include "runtime/capture_moments.h"

#include <array>
#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/native/native.h"
#include "engine/render/camera.h"
#include "engine/render/render.h"
#include "engine/settings/settings.h"
#include "engine/tween/tween.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/sniper_holder.h"
#include "gameplay/stop_bullet_follow_camera.h"
#include "platform/desktop/stand_in_view.h"
#include "runtime/script_file.h"
#include "ui/loading_wnd.h"
#include "ui/scenario_mgr.h"

namespace runtime {

namespace {

const eng::Setting<std::string> kMoments{
    "capture.moments", "",
    "file of named moments (game states) to capture as PNG pictures "
    "(see runtime/capture_moments.h)"};
// Read only once a moments list has been accepted, so it has no effect when `capture.moments` is
// empty.
const eng::Setting<bool> kQuit{"capture.quit", false,
                               "end the run in the frame of the last capture.moments capture"};

/// A moments file is a few lines; anything far larger is not one.
constexpr size_t kMaxMomentsBytes = size_t{1} << 20;
/// The longest a state may be asked to hold, game seconds.
constexpr double kMaxSeconds = 3600;

// Used in both directions: to parse a state and to print it. A new state needs a row here and a
// larger array size, otherwise a file can't ask for it and messages show it as "?".
constexpr std::array<std::pair<MomentState, std::string_view>, 7> kStateNames{{
    {MomentState::Shown, "shown"},
    {MomentState::RifleIdle, "rifle-idle"},
    {MomentState::RifleRaising, "rifle-raising"},
    {MomentState::Scoped, "scoped"},
    {MomentState::BulletCamera, "bullet-camera"},
    {MomentState::AccuracyPanel, "accuracy-panel"},
    {MomentState::CompletionPanel, "completion-panel"},
}};

bool Active(const eng::Ref<eng::GameObject>& o) {
  return o && o->activeInHierarchy();
}

/// A switch under way or a loading window up (opening, showing or closing), or an advert of the
/// native part over the window (a splash, a video, a native panel; not a banner).
bool SceneCovered(const eng::World& world) {
  if (const auto* mgr = world.FindObjectOfType<ui::ScenarioMgr>(true); mgr && mgr->busy())
    return true;
  if (world.FindObjectOfType<ui::LoadingWnd>()) return true;
  const eng::Native* native = world.service<eng::Native>();
  // An activity of another type, or none at all, gives null here and counts as no advert.
  const auto views =
      native ? std::dynamic_pointer_cast<desktop::NativeViews>(native->currentActivity()) : nullptr;
  return views && views->advertShowing();
}

/// A bullet's chase camera: child 0 of a bullet in flight, or let go near its target.
bool BulletCameraShown(const eng::World& world) {
  for (eng::GameObject* bullet : world.FindGameObjectsWithTag("Bullet")) {
    eng::GameObject* chase = bullet->childCount() > 0 ? bullet->GetChild(0) : nullptr;
    const auto* camera = chase ? chase->GetComponent<eng::Camera>() : nullptr;
    if (camera && camera->isActiveAndEnabled()) return true;
  }
  // A camera that is no longer child 0 of a tagged bullet escapes the loop above, so the
  // components that hold a reference to one are asked as well.
  for (const gameplay::StopBulletFollowCamera* stop :
       world.FindObjectsOfType<gameplay::StopBulletFollowCamera>())
    if (Active(stop->_Bulletfollowcamera)) return true;
  return false;
}

}  // namespace

std::string_view MomentStateName(MomentState state) {
  for (const auto& [s, name] : kStateNames)
    if (s == state) return name;
  return "?";
}

// Fills `out` only when the whole list is valid; on failure it keeps its old content and `error`
// names the entry, counted from 0. An empty list is valid.
bool ParseMoments(std::string_view text, const eng::World& world, std::vector<Moment>& out,
                  std::string& error) {
  eng::Json j;
  if (!eng::ParseJsonText(text, j, error)) return false;
  if (!j.is_array()) {
    error = "a moments file is a list of moments";
    return false;
  }
  std::vector<Moment> parsed;
  for (size_t i = 0; i < j.size(); ++i) {
    const eng::Json& m = j[i];
    const std::string where = "moment " + std::to_string(i) + ": ";
    if (!m.is_object()) {
      error = where + "a moment is an object";
      return false;
    }
    Moment moment;
    // Fields may come in any order, and one left out keeps the default of `Moment`. Unknown fields
    // are refused below, so a misspelt one can't silently leave a default in force.
    for (const auto& [field, value] : m.items()) {
      if (field == "file") {
        if (!value.is_string() || value.get<std::string>().empty()) {
          error = where + "\"file\" needs a file name";
          return false;
        }
        moment.file = value.get<std::string>();
      } else if (field == "scene") {
        if (value.is_string()) {
          // Unknown names and unusable numbers all end up negative and share the error below. With
          // 3 scenes, 0 to 2 pass, while 3, -1 and 1.5 are refused. The range is checked at 64
          // bits, before narrowing to int.
          moment.scene = world.SceneIndexOf(value.get<std::string>());
        } else if (value.is_number_integer() && value.get<int64_t>() >= 0 &&
                   value.get<int64_t>() < world.sceneCount()) {
          moment.scene = static_cast<int>(value.get<int64_t>());
        } else {
          moment.scene = -1;
        }
        if (moment.scene < 0) {
          error = where + "no scene " + eng::log::Excerpt(value.dump()) + " (there are " +
                  std::to_string(world.sceneCount()) + ")";
          return false;
        }
      } else if (field == "state") {
        bool known = false;
        if (value.is_string())
          for (const auto& [s, name] : kStateNames)
            if (name == value.get<std::string>()) {
              moment.state = s;
              known = true;
            }
        if (!known) {
          std::string names;
          for (const auto& [s, name] : kStateNames)
            names += (names.empty() ? "" : ", ") + std::string(name);
          error = where + "unknown state " + eng::log::Excerpt(value.dump()) + " (one of " + names +
                  ")";
          return false;
        }
      } else if (field == "for") {
        // Both ends are allowed; 0 means the picture is taken at the first look that finds the
        // state.
        if (!value.is_number() || !(value.get<double>() >= 0) ||
            value.get<double>() > kMaxSeconds) {
          error = where + "\"for\" needs game seconds from 0 to " +
                  std::to_string(static_cast<int>(kMaxSeconds));
          return false;
        }
        moment.seconds = value.get<double>();
      } else {
        error = where + "unknown field \"" + eng::log::Excerpt(field) + "\"";
        return false;
      }
    }
    // The check inside the loop sees only a "file" that is present; this one catches an entry
    // without it.
    if (moment.file.empty()) {
      error = where + "\"file\" needs a file name";
      return false;
    }
    parsed.push_back(std::move(moment));
  }
  out = std::move(parsed);
  return true;
}

// The pass captures `this`, so the object must stay at its address while the pass is registered.
// Without a renderer `Look` is not hooked up, and the destructor reports every moment as not
// taken.
CaptureMoments::CaptureMoments(eng::World& world, std::vector<Moment> moments, bool quitAfterLast)
    : world_(world), moments_(std::move(moments)), quitAfterLast_(quitAfterLast) {
  if (eng::Renderer* renderer = world_.service<eng::Renderer>())
    pass_ = renderer->AddPass([this](bool) { Look(); });
  else
    eng::log::Error("capture.moments: no renderer; nothing is captured");
}

// Reports what is left from `next_` on, still reading the World. If 3 moments were listed and one
// was taken, the second is logged as "never came" and the third as waiting behind it.
CaptureMoments::~CaptureMoments() {
  for (size_t i = next_; i < moments_.size(); ++i) {
    const Moment& m = moments_[i];
    const eng::SceneInfo* scene = m.scene >= 0 ? world_.sceneInfo(m.scene) : nullptr;
    eng::log::Warning("capture: " + m.file + " not taken: \"" +
                      std::string(MomentStateName(m.state)) + "\"" +
                      (scene ? " in scene \"" + scene->name + "\"" : std::string()) +
                      (i > next_ ? " (after an earlier moment that never came)" : " never came"));
  }
}

// The rifle's movement is tracked before any moment is tested, whatever state is awaited, because
// `Holds` relies on these fields and the comparison needs the distance from the previous look.
void CaptureMoments::Look() {
  if (next_ >= moments_.size()) return;
  // Whether the rifle is on its way up: it moves, and nearer its raised place than a frame ago
  // (a lowering moves it the other way).
  auto* rifle = world_.FindObjectOfType<gameplay::SniperHolder>();
  const float distance = rifle ? glm::distance(rifle->transform().localPosition(),
                                               gameplay::SniperHolder::kScopedLocalPosition)
                               : 0.0f;
  const auto* tweens = world_.service<eng::Tweens>();
  rifleMoving_ = rifle && tweens && tweens->CountOf(rifle->gameObject()) > 0;
  // Compares with the previous look, so it must run before the two assignments below. A distance
  // going from 0.30 to 0.25 during a tween is a raise, 0.25 to 0.30 is not. A rifle seen for the
  // first time, as after a scene change, has nothing to compare with and doesn't count as raising.
  raising_ = rifleMoving_ && rifle_.get() == rifle && distance < rifleDistance_;
  rifle_ = rifle;
  rifleDistance_ = distance;

  eng::Renderer* renderer = world_.service<eng::Renderer>();
  // Loops so that consecutive moments that hold now and ask for 0 seconds are all taken in one
  // look.
  while (renderer && next_ < moments_.size()) {
    const Moment& m = moments_[next_];
    if (!Holds(m)) {
      // The hold must be unbroken: a state lost after 0.4 of 0.5 seconds starts again from zero.
      since_.reset();
      return;
    }
    const double now = world_.time().timeAsDouble();
    if (!since_) since_ = now;
    // Frame times add up to a little less than a round number of seconds.
    if (now - *since_ < m.seconds - 1e-6) return;
    renderer->CaptureScreenshot(m.file);
    eng::log::Info("capture: " + m.file + " (\"" + std::string(MomentStateName(m.state)) +
                   "\", frame " + std::to_string(world_.time().frameCount()) + ")");
    // Advances before the size comparison, which then matches right after the last capture. An
    // empty list returns at the top of `Look`, so it never requests a quit.
    ++next_;
    since_.reset();
    if (next_ == moments_.size() && quitAfterLast_) world_.RequestQuit();
  }
}

bool CaptureMoments::Holds(const Moment& m) const {
  // A negative scene matches whichever scene is active.
  if (m.scene >= 0 && world_.activeScene().buildIndex() != m.scene) return false;
  // Applies to every state, so even "shown" waits until loading windows and adverts are gone.
  if (SceneCovered(world_)) return false;
  const auto* rifle = world_.FindObjectOfType<gameplay::SniperHolder>();
  const bool scoped = rifle && Active(rifle->ScopeOverlay);
  const auto* manager = world_.FindObjectOfType<gameplay::Ingamemanager>();
  switch (m.state) {
    case MomentState::Shown:
      return true;
    case MomentState::RifleIdle:
      return rifle && !scoped && !rifleMoving_ && !BulletCameraShown(world_);
    case MomentState::RifleRaising:
      // The overlay decides: once it is up the state is "scoped", even if the rifle is still
      // moving.
      return raising_ && !scoped;
    case MomentState::Scoped:
      return scoped;
    case MomentState::BulletCamera:
      return BulletCameraShown(world_);
    case MomentState::AccuracyPanel:
      return manager && Active(manager->Accuracy);
    case MomentState::CompletionPanel:
      return manager && Active(manager->levelcompletepanel);
  }
  return false;
}

bool InstallCaptureMoments(eng::World& world, std::string& error) {
  const eng::Settings* settings = world.service<eng::Settings>();
  const std::string path = settings ? settings->Get(kMoments) : "";
  // No path means nothing was asked for, which is success. A missing Settings service also leaves
  // here, so `settings` is not null further down.
  if (path.empty()) return true;
  const std::string where = kMoments.key() + " " + path + ": ";
  std::string text;
  if (!ReadCappedFile(path, kMaxMomentsBytes, text, error)) {
    error = where + error;
    return false;
  }
  std::vector<Moment> moments;
  if (!ParseMoments(text, world, moments, error)) {
    error = where + error;
    return false;
  }
  // Checked here so that the run gets an error to act on; the constructor would only log it.
  if (!world.service<eng::Renderer>()) {
    error = where + "the run has no renderer";
    return false;
  }
  world.AddService<CaptureMoments>(world, std::move(moments), settings->Get(kQuit));
  return true;
}

}  // namespace runtime
