#include "runtime/autoplay/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/native/native.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "gameplay/blackobstacles.h"
#include "gameplay/enemy.h"
#include "gameplay/hazards.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/joystick_control.h"
#include "gameplay/main_camera.h"
#include "gameplay/scope_buttons.h"
#include "gameplay/sniper_holder.h"
#include "platform/desktop/native_stand_in.h"
#include "runtime/autoplay/sight.h"
#include "ui/game_windows.h"
#include "ui/scenario_mgr.h"
#include "ui/ui_mgr.h"

namespace autoplay {

namespace {

/// The rough turn made before the scope goes up, degrees.
constexpr float kCoarseDegrees = 1.5f;
// Two fingers, as a person holds a phone: the thumb on the stick, the other finger for taps.
constexpr int kThumb = 1;
constexpr int kTapFinger = 2;
/// Further off than this while scoped, the rifle comes down before the turn, degrees.
constexpr float kUnscopeDegrees = 6.0f;
/// Share of the remaining error turned in one frame, and the most turned in one frame
/// (degrees): a thumb that nudges the stick, slowing down as the aim closes in.
constexpr float kGain = 0.3f;
constexpr float kMaxTurn = 2.5f;
/// The most the thumb moves in one frame, pixels.
constexpr float kMaxStep = 48.0f;
/// Frames one turn may take before the player picks its target again.
constexpr int kTurnFrames = 600;
/// Frames the rifle may take to come up.
constexpr int kRaiseFrames = 90;
/// Game seconds a bullet may fly before the player stops waiting for it.
constexpr double kFlightSeconds = 6.0;
/// Game seconds to let ragdolls drop after a flight, and at most to let blasted props come
/// to rest.
constexpr double kDropSeconds = 0.5;
constexpr double kRestSeconds = 2.0;
/// A prop slower than this (metres per second) is at rest; one further than kFarAway metres
/// from the view has left the level.
constexpr float kRestSpeed = 0.5f;
constexpr float kFarAway = 150.0f;
/// The swollen sphere of a bomb reaches this far (metres), and a black obstacle touches what is
/// this close to its box.
constexpr float kBombReach = gameplay::DangerBomb::kSwollenRadius;
constexpr float kTouch = 0.15f;
/// Frames of lead for a walking enemy: from the last look to the shot's ray.
constexpr float kLeadFrames = 2.0f;
/// Game seconds an aim that came to nothing is passed over.
constexpr double kMissSeconds = 3.0;
/// Seconds the player waits for the native part's adverts to go before it plays on anyway.
constexpr double kAdvertSeconds = 30.0;
/// Seconds a page that is closing may keep covering a button the player wants to tap.
constexpr double kCoveredSeconds = 5.0;
/// Real seconds the loading window may take between the menu and the first level.
constexpr double kLoadingSeconds = 10.0;
/// Real seconds the start-up screen may take to go on to the menu (its chain of native replies,
/// a splash, and the pause before the menu loads).
constexpr double kStartUpSeconds = 60.0;

eng::Vec2 Centre(const eng::ui::RectTransform& rect) {
  eng::Vec3 c[4];
  rect.GetWorldCorners(c);
  return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

float HalfWidth(const eng::ui::RectTransform& rect) {
  eng::Vec3 c[4];
  rect.GetWorldCorners(c);
  return (c[2].x - c[0].x) * 0.5f;
}

/// The screen rectangle of an element, shrunk by `margin` pixels: (min x, min y, max x, max y).
eng::Vec4 ScreenBox(const eng::ui::RectTransform& rect, float margin) {
  eng::Vec3 c[4];
  rect.GetWorldCorners(c);
  return {c[0].x + margin, c[0].y + margin, c[2].x - margin, c[2].y - margin};
}

bool Inside(const eng::Vec4& box, eng::Vec2 p) {
  return p.x >= box.x && p.y >= box.y && p.x <= box.z && p.y <= box.w;
}

float WrapDegrees(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a <= -180.0f) a += 360.0f;
  return a;
}

/// Distance from `p` to the segment a-b.
float SegmentDistance(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b) {
  const eng::Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::distance(p, a + ab * t);
}

/// Distance from `p` to the line of a ray.
float RayDistance(const eng::Vec3& p, const eng::Vec3& origin, const eng::Vec3& direction) {
  const eng::Vec3 v = p - origin;
  return glm::length(v - direction * glm::dot(v, direction));
}

float WorldRadius(const eng::Collider* c) {
  const eng::Vec3 s = c->transform().lossyScale();
  const float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
  if (auto* sphere = dynamic_cast<const eng::SphereCollider*>(c)) return sphere->radius() * scale;
  if (auto* capsule = dynamic_cast<const eng::CapsuleCollider*>(c))
    return capsule->radius() * scale;
  if (auto* box = dynamic_cast<const eng::BoxCollider*>(c)) {
    const eng::Vec3 b = box->size() * s * 0.5f;
    return std::min({std::abs(b.x), std::abs(b.y), std::abs(b.z)});
  }
  return 0.1f;
}

eng::Vec3 ColliderCentre(const eng::Collider* c) {
  return c->transform().TransformPoint(c->center());
}

}  // namespace

// State of the level being played ------------------------------------------------------------

struct Player::Level {
  struct Foe {
    eng::Ref<gameplay::Enemy> enemy;
    eng::Ref<eng::GameObject> root;
    eng::Ref<eng::GameObject> head;
    bool dead = false;
    bool seen = false;
    eng::Vec3 last{0.0f};
    /// Metres per second of game time, from the last two looks.
    eng::Vec3 velocity{0.0f};
  };

  int scene = -1;
  LevelResult result;
  double startTime = 0;
  int coinsAtStart = 0;
  eng::Ref<gameplay::Ingamemanager> manager;
  eng::Ref<gameplay::SniperHolder> rifle;
  eng::Ref<gameplay::MainCamera> view;
  eng::Ref<gameplay::JoyStickControl> stick;
  eng::Ref<eng::GameObject> scopeButton;
  eng::Ref<eng::GameObject> shootButton;
  eng::Ref<eng::GameObject> unscopeButton;
  sight::Rig rig;
  std::vector<Foe> foes;
  /// The game's log lines of this frame (a bomb writes "body" after each body it kills).
  eng::LogCapture log;
  bool fingerDown = false;
  eng::Vec2 finger{0.0f};
  /// Answers of the last sub-steps.
  bool turned = false;
  bool fired = false;
  /// Aims that came to nothing lately (the target moved off, or the ray met something else at
  /// the last moment): passed over until the game time given.
  struct Miss {
    int foe = -1;
    bool body = false;
    int point = 0;
    eng::Ref<eng::GameObject> prop;
    double until = 0;
  };
  std::vector<Miss> misses;
};

struct Player::Target {
  enum class Kind { Head, Body, Prop };
  Kind kind = Kind::Head;
  /// The enemy aimed at (a head or body point; for a prop target, the enemy behind it), or -1.
  int foe = -1;
  /// Which of the enemy's zones the point lies on, and its index in the zone's list.
  bool body = false;
  int point = 0;
  /// The prop the ray meets first (prop targets).
  eng::Ref<eng::GameObject> prop;
  /// For a prop aimed at itself: the point relative to the prop's position.
  eng::Vec3 offset{0.0f};
  /// Angular size of what is aimed at, for the tolerance of the aim (degrees).
  float size = 0.5f;
};

// Player ---------------------------------------------------------------------------------------

Player::Player(eng::World& world, PlayerOptions options)
    : world_(world), options_(std::move(options)) {
  if (eng::Input* input = world_.service<eng::Input>())
    finger_ =
        &static_cast<eng::ScriptedInput&>(input->AddSource(std::make_unique<eng::ScriptedInput>()));
  else
    eng::log::Error("autoplay: the World has no Input service; nothing can be played");
  if (options_.lastScene < 0) options_.lastScene = world_.sceneCount() - 1;
  if (!finger_) done_ = true;
  script_ = PlayAll();
}

Player::~Player() = default;

int Player::levelCount() const {
  return std::max(0, options_.lastScene - options_.firstScene + 1);
}

int Player::cleared() const {
  return static_cast<int>(std::count_if(results_.begin(), results_.end(),
                                        [](const LevelResult& r) { return r.cleared; }));
}

int64_t Player::NextFrameNumber() const {
  return world_.time().frameCount() + 1;
}

void Player::Trace(const std::string& line) const {
  if (!options_.trace) return;
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "autoplay %8.3f ", world_.time().timeAsDouble());
  options_.trace(stamp + line);
}

std::string Player::Describe(const Target& t) const {
  std::string s = t.kind == Target::Kind::Head   ? "head of "
                  : t.kind == Target::Kind::Body ? "body of "
                                                 : "prop ";
  if (t.kind == Target::Kind::Prop) s += t.prop ? t.prop->Path() : "(gone)";
  if (t.foe >= 0 && t.foe < static_cast<int>(level_->foes.size())) {
    const auto& foe = level_->foes[t.foe];
    s += (t.kind == Target::Kind::Prop ? " before " : "") +
         (foe.root ? foe.root->Path() : std::string("(gone)"));
  }
  return s + " point " + std::to_string(t.point);
}

void Player::OnFrameEnd() {
  if (done_) return;
  Observe();
  script_.Resume();
}

Task Player::Frames(int count) {
  for (int i = 0; i < count; ++i) co_await NextFrame{};
}

Task Player::EnterFromMenu() {
  ui::MenuWnd* menu = nullptr;
  for (int i = 0; i < 60; ++i) {
    menu = static_cast<ui::MenuWnd*>(ui::UIMgr::Registered(ui::MenuWnd::StaticType()));
    if (menu && menu->gameObject()->activeInHierarchy() && menu->StartBtn) break;
    menu = nullptr;
    co_await NextFrame{};
  }
  if (!menu) {
    Trace("no start button on the menu");
    co_return;
  }
  co_await DismissAdverts();
  Trace("tap StartButton");
  co_await Tap(menu->StartBtn->gameObject());
  // The loading window comes, the level loads behind it, and the window goes.
  const auto loading = [this] {
    const ui::ScenarioMgr* mgr = ui::ScenarioMgr::Instance(world_);
    return mgr && mgr->busy();
  };
  const double since = world_.time().unscaledTimeAsDouble();
  while (loading() && world_.time().unscaledTimeAsDouble() - since < kLoadingSeconds)
    co_await NextFrame{};
}

Task Player::LeaveStartUp() {
  // The launch screen runs the channel's start chain and then loads the menu behind its advice
  // page. A person waits, and taps the login page's retry when it shows.
  const double since = world_.time().unscaledTimeAsDouble();
  while (world_.activeScene().buildIndex() == static_cast<int>(ui::ScenarioEnum::Default)) {
    if (world_.time().unscaledTimeAsDouble() - since > kStartUpSeconds) {
      Trace("the start-up screen did not go on to the menu");
      co_return;
    }
    if (AdvertShowing()) {
      co_await DismissAdverts();
      continue;
    }
    if (eng::GameObject* retry = world_.Find("BtnEnter")) {
      Trace("tap BtnEnter on the login page");
      co_await Tap(retry);
      continue;
    }
    co_await NextFrame{};
  }
}

Task Player::PlayAll() {
  const int count = levelCount();
  if (world_.activeScene().buildIndex() == static_cast<int>(ui::ScenarioEnum::Default))
    co_await LeaveStartUp();
  // From the menu, the way a person goes: its start button, which enters the stored level.
  if (world_.activeScene().buildIndex() == static_cast<int>(ui::ScenarioEnum::Menu))
    co_await EnterFromMenu();
  for (int scene = options_.firstScene; scene <= options_.lastScene; ++scene) {
    // The first level is loaded here; later ones come through the next button, and are loaded
    // here only when that did not work.
    if (world_.activeScene().buildIndex() != scene) {
      if (scene != options_.firstScene) Trace("the next button did not load the next level");
      world_.LoadScene(scene);
    }
    co_await PlayLevel(scene);
    results_.push_back(level_->result);
    level_.reset();
    if (options_.onLevel)
      options_.onLevel(results_.back(), static_cast<int>(results_.size()), count);
  }
  done_ = true;
}

Task Player::PlayLevel(int scene) {
  level_ = std::make_unique<Level>();
  Level& lv = *level_;
  lv.scene = scene;
  LevelResult& r = lv.result;
  r.scene = scene;
  if (const eng::SceneInfo* info = world_.sceneInfo(scene)) r.name = info->name;

  // A requested scene switches at the end of the next frame.
  for (int i = 0; i < 30 && world_.activeScene().buildIndex() != scene; ++i) co_await NextFrame{};
  if (world_.activeScene().buildIndex() != scene) {
    r.problem = "the scene did not load";
    co_return;
  }
  // Let every component start and the props come to rest on the ground.
  co_await Frames(20);
  std::string problem;
  if (!Survey(lv, problem)) {
    r.problem = problem;
    co_return;
  }
  eng::Prefs* prefs = world_.service<eng::Prefs>();
  lv.coinsAtStart = prefs ? prefs->GetInt("numberofcoinscollected", 0) : 0;
  lv.startTime = world_.time().timeAsDouble();
  r.enemies = lv.manager->totalenemes;
  if (lv.manager->levelnumber) r.label = lv.manager->levelnumber->text;

  while (true) {
    const double elapsed = world_.time().timeAsDouble() - lv.startTime;
    if (Completed()) {
      r.cleared = true;
      break;
    }
    if (!lv.manager) {
      r.problem = "the level manager went away";
      break;
    }
    if (elapsed > options_.levelSeconds) {
      r.problem = "gave up after " + std::to_string(static_cast<int>(options_.levelSeconds)) +
                  " game seconds";
      break;
    }
    // The last kill is in: the accuracy counts up, then the panel opens.
    if (lv.manager->totalenemes <= 0) {
      co_await NextFrame{};
      continue;
    }
    if (r.shots >= r.enemies + options_.spareShots) {
      r.problem = "out of shots";
      break;
    }
    if (AdvertShowing()) {
      co_await DismissAdverts();
      continue;
    }
    Target target;
    if (!ChooseTarget(target)) {
      Trace("nothing in reach");
      // Nothing in reach now: walkers may come out from behind something.
      co_await Frames(10);
      continue;
    }
    Trace("target " + Describe(target));
    co_await Engage(target);
    if (!lv.fired) {
      // Pass over this aim for a while, and let a frame go by whatever happened.
      lv.misses.push_back({target.foe, target.body, target.point, target.prop,
                           world_.time().timeAsDouble() + kMissSeconds});
      co_await NextFrame{};
    }
  }
  co_await LiftFinger();
  r.gameSeconds = world_.time().timeAsDouble() - lv.startTime;
  // What the accuracy panel showed: the percentage, and the stars of its rating label.
  eng::GameObject* panel = lv.manager ? lv.manager->Accuracy.get() : nullptr;
  if (panel && panel->childCount() > 1)
    if (auto* text = panel->GetChild(1)->GetComponentInChildren<eng::ui::Text>(true))
      r.accuracy = text->text;
  if (panel && panel->childCount() > 2 && panel->GetChild(2)->activeSelf())
    if (auto* text = panel->GetChild(2)->GetComponentInChildren<eng::ui::Text>(true))
      for (size_t at = text->text.find("★"); at != std::string::npos;
           at = text->text.find("★", at + 1))
        ++r.stars;
  r.coins = (prefs ? prefs->GetInt("numberofcoinscollected", 0) : 0) - lv.coinsAtStart;
  if (r.cleared) {
    const double shown = world_.time().timeAsDouble();
    while (world_.time().timeAsDouble() - shown < options_.panelSeconds) co_await NextFrame{};
    // On to the next level the way a person goes: the completion panel's next button.
    if (scene < options_.lastScene && lv.manager && lv.manager->levelcompletepanel) {
      // Held by reference: closing an advert takes frames, in which the panel may go.
      const eng::Ref<eng::GameObject> next =
          FindDescendant(lv.manager->levelcompletepanel.get(), "NextButton");
      if (next) {
        co_await DismissAdverts();
        Trace("tap NextButton");
        co_await Tap(next.get());
      } else {
        Trace("no NextButton on the completion panel");
      }
    }
  }
}

eng::GameObject* Player::FindDescendant(eng::GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  for (int i = 0; i < root->childCount(); ++i) {
    eng::GameObject* child = root->GetChild(i);
    if (child->name() == name) return child;
    if (eng::GameObject* found = FindDescendant(child, name)) return found;
  }
  return nullptr;
}

bool Player::Survey(Level& lv, std::string& problem) {
  lv.manager = world_.FindObjectOfType<gameplay::Ingamemanager>();
  lv.rifle = world_.FindObjectOfType<gameplay::SniperHolder>();
  lv.view = world_.FindObjectOfType<gameplay::MainCamera>();
  lv.stick = world_.FindObjectOfType<gameplay::JoyStickControl>();
  auto objectOf = [](eng::Component* c) {
    return eng::Ref<eng::GameObject>(c ? c->gameObject() : nullptr);
  };
  // The rifle shows the scope and unscope buttons only when they lead somewhere.
  lv.scopeButton = objectOf(world_.FindObjectOfType<gameplay::ScopeBtn>(true));
  lv.shootButton = objectOf(world_.FindObjectOfType<gameplay::ShootBtn>(true));
  lv.unscopeButton = objectOf(world_.FindObjectOfType<gameplay::UnScopeBtn>(true));
  if (!lv.manager)
    problem = "no level manager";
  else if (!lv.rifle || !lv.view || !sight::Rig::Find(world_, lv.rig))
    problem = "no rifle rig";
  else if (!lv.stick || !lv.stick->background)
    problem = "no aiming joystick";
  else if (!lv.scopeButton || !lv.shootButton)
    problem = "no scope or shoot button";
  else if (!world_.service<eng::PhysicsWorld>())
    problem = "no physics";
  if (!problem.empty()) return false;
  for (gameplay::Enemy* e : world_.FindObjectsOfType<gameplay::Enemy>()) {
    Level::Foe foe;
    foe.enemy = e;
    foe.root = e->gameObject();
    eng::GameObject* figure =
        e->gameObject()->childCount() > 0 ? e->gameObject()->GetChild(0) : nullptr;
    foe.head = figure && figure->childCount() > 2 ? figure->GetChild(2) : nullptr;
    lv.foes.push_back(foe);
  }
  return true;
}

void Player::Observe() {
  if (!level_) return;
  Level& lv = *level_;
  bool bombKilled = false;
  for (const eng::LogLine& line : lv.log.lines())
    if (line.text == "body") bombKilled = true;
  lv.log.Clear();
  const float dt = world_.time().deltaTime();
  for (Level::Foe& foe : lv.foes) {
    if (foe.dead) continue;
    if (foe.enemy) {
      const eng::Vec3 p = foe.root ? foe.root->transform().position() : eng::Vec3(0.0f);
      if (foe.seen && dt > 0) foe.velocity = (p - foe.last) / dt;
      foe.last = p;
      foe.seen = true;
      continue;
    }
    // Gone this frame: a bullet kill leaves its zone untagged; a bomb logs each body it kills.
    foe.dead = true;
    LevelResult& r = lv.result;
    if (foe.head && foe.head->tag() == "Untagged") {
      ++r.headKills;
    } else if (foe.root && foe.root->tag() == "Untagged") {
      ++r.bodyKills;
    } else {
      bool nearBomb = false;
      if (bombKilled && foe.root)
        for (gameplay::DangerBomb* bomb : world_.FindObjectsOfType<gameplay::DangerBomb>())
          if (glm::distance(bomb->transform().position(), foe.root->transform().position()) <
              kBombReach + 1.5f)
            nearBomb = true;
      ++(nearBomb ? r.bombKills : r.obstacleKills);
    }
  }
}

bool Player::Scoped() const {
  return level_ && level_->rifle && level_->rifle->ScopeOverlay &&
         level_->rifle->ScopeOverlay->activeInHierarchy();
}

bool Player::Completed() const {
  return level_ && level_->manager && level_->manager->levelcompletepanel &&
         level_->manager->levelcompletepanel->activeInHierarchy();
}

// Targets ---------------------------------------------------------------------------------------

bool Player::TargetAlive(const Target& t) const {
  const Level& lv = *level_;
  if (t.kind == Target::Kind::Prop) return static_cast<bool>(t.prop);
  return t.foe >= 0 && t.foe < static_cast<int>(lv.foes.size()) && lv.foes[t.foe].enemy;
}

bool Player::TargetPoint(const Target& t, eng::Vec3& point) const {
  const Level& lv = *level_;
  if (t.kind == Target::Kind::Prop && t.foe < 0) {
    if (!t.prop) return false;
    point = t.prop->transform().position() + t.offset;
    return true;
  }
  if (t.foe < 0 || t.foe >= static_cast<int>(lv.foes.size())) return false;
  const Level::Foe& foe = lv.foes[t.foe];
  if (!foe.enemy) return false;
  const sight::Zones z = sight::ZonesOf(*foe.enemy);
  const std::vector<eng::Vec3>& points = t.body ? z.bodyPoints : z.headPoints;
  if (t.point >= static_cast<int>(points.size())) return false;
  point = points[t.point] + foe.velocity * (kLeadFrames * world_.time().deltaTime());
  return true;
}

bool Player::ExpectedHit(const Target& t, const eng::Collider* hit) const {
  if (!hit) return false;
  if (t.kind == Target::Kind::Prop) return t.prop && sight::OwnerOf(hit) == t.prop.get();
  const Level::Foe& foe = level_->foes[t.foe];
  if (!foe.enemy) return false;
  const sight::Zones z = sight::ZonesOf(*foe.enemy);
  return hit == (t.body ? z.body : z.head);
}

/// The searches for a target, over the level as the player sees it now: what it has passed over
/// lately, which way it looks, what the rifle's ray would meet.
class Player::TargetSearch {
 public:
  /// Something to shoot at: how far the view must turn to it (degrees) and, for a prop, what
  /// the shot is worth.
  struct Candidate {
    Target target;
    float turn = 0;
    float score = 0;
  };

  explicit TargetSearch(const Player& player)
      : world_(player.world_),
        lv_(*player.level_),
        physics_(*player.world_.service<eng::PhysicsWorld>()),
        now_(player.world_.time().timeAsDouble()),
        facing_(sight::AnglesOf(lv_.rig.camera->transform().forward())) {}

  /// Enemies whose head (or body) zone the ray meets at one of its points, in plain sight: for
  /// each enemy, the first such point not passed over.
  std::vector<Candidate> EnemiesInSight(Target::Kind kind) const {
    std::vector<Candidate> found;
    for (int i = 0; i < static_cast<int>(lv_.foes.size()); ++i) {
      const Level::Foe& foe = lv_.foes[i];
      if (!foe.enemy) continue;
      const sight::Zones z = sight::ZonesOf(*foe.enemy);
      const bool head = kind == Target::Kind::Head;
      const eng::Collider* zone = head ? z.head : z.body;
      const std::vector<eng::Vec3>& points = head ? z.headPoints : z.bodyPoints;
      for (int p = 0; zone && p < static_cast<int>(points.size()); ++p) {
        const sight::Aim aim = sight::AimAt(lv_.rig, points[p]);
        if (!aim.inRange || sight::Cast(physics_, aim, false).hit != zone) continue;
        const Target t{kind, i, !head, p, {}, eng::Vec3(0.0f), AngularSize(zone)};
        if (PassedOver(t)) continue;
        found.push_back({t, TurnTo(aim), 0});
        break;
      }
    }
    return found;
  }

  /// Bombs and black obstacles whose blast would take enemies out, aimed at themselves (their
  /// centre, else a point a little off it, that the ray meets): ten for each enemy.
  std::vector<Candidate> PropsThatReachEnemies() const {
    std::vector<Candidate> found;
    std::vector<eng::GameObject*> props;
    for (auto* p : world_.FindObjectsOfType<gameplay::DangerBomb>())
      props.push_back(p->gameObject());
    for (auto* p : world_.FindObjectsOfType<gameplay::BlackObstacles>())
      props.push_back(p->gameObject());
    for (eng::GameObject* prop : props) {
      const int n = ChainThreat(prop);
      if (n == 0) continue;
      const eng::Collider* solid = nullptr;
      for (eng::Collider* c : prop->GetComponents<eng::Collider>())
        if (!c->isTrigger() && c->isActiveAndEnabled()) solid = c;
      if (!solid) continue;
      for (const eng::Vec3& offset : {eng::Vec3(0.0f), eng::Vec3(0, 0.2f, 0), eng::Vec3(0.2f, 0, 0),
                                      eng::Vec3(-0.2f, 0, 0), eng::Vec3(0, -0.2f, 0)}) {
        const sight::Aim aim = sight::AimAt(lv_.rig, prop->transform().position() + offset);
        if (!aim.inRange || sight::OwnerOf(sight::Cast(physics_, aim, false).hit) != prop) continue;
        const Target t{Target::Kind::Prop, -1, false, 0, prop, offset, AngularSize(solid)};
        if (PassedOver(t)) continue;
        found.push_back({t, TurnTo(aim), 10.0f * static_cast<float>(n)});
        break;
      }
    }
    return found;
  }

  /// Props that a shot would clear from the way to an enemy, aimed at the enemy's point (the
  /// ray meets the prop first): for each enemy, the first head point, else body point, with one
  /// in the way; one, and ten for each enemy the prop's blast would take out.
  std::vector<Candidate> PropsInTheWay() const {
    std::vector<Candidate> found;
    for (int i = 0; i < static_cast<int>(lv_.foes.size()); ++i) {
      const Level::Foe& foe = lv_.foes[i];
      if (!foe.enemy) continue;
      const sight::Zones z = sight::ZonesOf(*foe.enemy);
      bool inTheWay = false;
      for (Target::Kind kind : {Target::Kind::Head, Target::Kind::Body}) {
        const std::vector<eng::Vec3>& points =
            kind == Target::Kind::Head ? z.headPoints : z.bodyPoints;
        for (int p = 0; !inTheWay && p < static_cast<int>(points.size()); ++p) {
          const sight::Aim aim = sight::AimAt(lv_.rig, points[p]);
          if (!aim.inRange) continue;
          const sight::Look look = sight::Cast(physics_, aim, true);
          if (!sight::IsZone(z, look.hit) || look.props.empty()) continue;
          eng::GameObject* prop = look.props.front();
          const bool body = kind == Target::Kind::Body;
          const Target t{Target::Kind::Prop,
                         i,
                         body,
                         p,
                         prop,
                         eng::Vec3(0.0f),
                         AngularSize(body ? z.body : z.head)};
          if (PassedOver(t)) continue;
          found.push_back({t, TurnTo(aim), 1.0f + 10.0f * static_cast<float>(ChainThreat(prop))});
          inTheWay = true;
        }
      }
    }
    return found;
  }

 private:
  /// An aim that came to nothing lately.
  bool PassedOver(const Target& t) const {
    for (const Level::Miss& m : lv_.misses)
      if (m.until > now_ && m.foe == t.foe && m.body == t.body && m.point == t.point &&
          m.prop.get() == t.prop.get())
        return true;
    return false;
  }
  /// Degrees the view turns from where it looks to `aim`.
  float TurnTo(const sight::Aim& aim) const {
    return std::abs(WrapDegrees(aim.angles.yaw - facing_.yaw)) +
           std::abs(aim.angles.pitch - facing_.pitch);
  }
  float AngularSize(const eng::Collider* c) const {
    const float d =
        std::max(0.1f, glm::distance(ColliderCentre(c), lv_.rig.camera->transform().position()));
    return glm::degrees(std::atan2(WorldRadius(c), d));
  }
  /// Living enemies that the blast of `prop` takes out (a bomb's reach, a black obstacle's touch).
  int Threat(const eng::GameObject* prop) const {
    int n = 0;
    const eng::Vec3 c = prop->transform().position();
    auto living = [&](auto&& f) {
      for (const Level::Foe& foe : lv_.foes)
        if (foe.enemy) f(sight::ZonesOf(*foe.enemy));
    };
    if (prop->GetComponent<gameplay::DangerBomb>()) {
      living([&](const sight::Zones& z) {
        if (z.body && SegmentDistance(c, z.bodyPoints[3], z.bodyPoints[4]) < kBombReach) ++n;
      });
    } else if (prop->GetComponent<gameplay::BlackObstacles>()) {
      const float reach = 0.5f * gameplay::BlackObstacles::kNormalSize * 1.5f + kTouch;
      living([&](const sight::Zones& z) {
        const bool body = z.body && SegmentDistance(c, z.bodyPoints[3], z.bodyPoints[4]) <
                                        reach + WorldRadius(z.body);
        const bool head = z.head && glm::distance(c, z.headPoints[0]) < reach + WorldRadius(z.head);
        if (body || head) ++n;
      });
    }
    return n;
  }
  /// Threat with the bombs a black obstacle runs into as it flies off.
  int ChainThreat(const eng::GameObject* prop) const {
    int n = Threat(prop);
    if (prop->GetComponent<gameplay::BlackObstacles>())
      for (gameplay::DangerBomb* bomb : world_.FindObjectsOfType<gameplay::DangerBomb>())
        if (glm::distance(bomb->transform().position(), prop->transform().position()) < 2.0f)
          n += Threat(bomb->gameObject());
    return n;
  }

  eng::World& world_;
  const Level& lv_;
  eng::PhysicsWorld& physics_;
  double now_;
  sight::Angles facing_;
};

bool Player::ChooseTarget(Target& out) const {
  using Candidate = TargetSearch::Candidate;
  const TargetSearch search(*this);
  // Enemies in plain sight: heads first, then bodies; the nearest turn wins (the first of equals).
  for (Target::Kind kind : {Target::Kind::Head, Target::Kind::Body}) {
    float best = 1e9f;
    for (const Candidate& c : search.EnemiesInSight(kind))
      if (c.turn < best) {
        best = c.turn;
        out = c.target;
      }
    if (best < 1e9f) return true;
  }
  // Else the prop shot worth most, blasts first, then props in the way; of equal worth the
  // nearest turn wins (the first of equals).
  std::vector<Candidate> props = search.PropsThatReachEnemies();
  for (Candidate& c : search.PropsInTheWay()) props.push_back(std::move(c));
  float bestScore = 0;
  float bestTurn = 1e9f;
  for (const Candidate& c : props)
    if (c.score > bestScore || (c.score == bestScore && c.turn < bestTurn)) {
      bestScore = c.score;
      bestTurn = c.turn;
      out = c.target;
    }
  return bestScore > 0;
}

// Steps -----------------------------------------------------------------------------------------

Task Player::Engage(const Target& target) {
  Level& lv = *level_;
  lv.fired = false;
  eng::Vec3 point;
  if (!TargetPoint(target, point)) co_return;
  const sight::Angles now = sight::AnglesOf(lv.rig.camera->transform().forward());
  const sight::Aim aim = sight::AimAt(lv.rig, point);
  const float off = std::max(std::abs(WrapDegrees(aim.angles.yaw - now.yaw)),
                             std::abs(aim.angles.pitch - now.pitch));
  if (Scoped() && off > kUnscopeDegrees && lv.unscopeButton) {
    co_await Tap(lv.unscopeButton.get());
    for (int i = 0; i < 30 && Scoped(); ++i) co_await NextFrame{};
  }
  co_await Turn(target, kCoarseDegrees);
  if (!lv.turned) {
    Trace("could not turn to it");
    co_return;
  }
  if (!Scoped()) {
    co_await Tap(lv.scopeButton.get());
    for (int i = 0; i < kRaiseFrames && !Scoped(); ++i) co_await NextFrame{};
    if (!Scoped()) {
      Trace("the scope did not come up");
      co_return;
    }
  }
  const float fine = std::clamp(0.35f * target.size, 0.02f, 0.5f);
  co_await Turn(target, fine);
  if (!lv.turned) {
    Trace("could not steady the aim");
    co_return;
  }
  // Near an edge the ray may still meet the wrong thing: steady it once more, finer.
  if (!OnTarget(target)) co_await Turn(target, fine / 4);
  co_await Fire(target);
  if (!lv.fired) co_return;
  const int killsBefore = lv.result.kills();
  co_await Settle();
  if (lv.result.kills() > killsBefore) ++lv.result.killingShots;
}

Task Player::Turn(const Target& target, float tolerance) {
  Level& lv = *level_;
  lv.turned = false;
  const eng::ui::RectTransform& base = *lv.stick->background;
  const float pixelsPerUnit = HalfWidth(base);
  auto* area = lv.stick->gameObject()->GetComponent<eng::ui::RectTransform>();
  // The thumb goes down in the middle of the stick's touch area, with room all round (the knob
  // comes under it wherever it lands).
  const eng::Vec2 home = area ? Centre(*area) : Centre(base);
  const eng::Vec4 box = area ? ScreenBox(*area, 16.0f) : eng::Vec4(home - 200.0f, home + 200.0f);
  // Where the aim should be one frame ago: a moving target is followed at its own pace, and the
  // error is closed on top of that.
  std::optional<sight::Angles> before;
  for (int frame = 0; frame < kTurnFrames; ++frame) {
    eng::Vec3 point;
    if (!lv.view || !TargetAlive(target) || !TargetPoint(target, point)) break;
    const sight::Aim aim = sight::AimAt(lv.rig, point);
    if (!aim.inRange) break;
    const eng::Vec2 follow = before ? eng::Vec2(WrapDegrees(aim.angles.yaw - before->yaw),
                                                aim.angles.pitch - before->pitch)
                                    : eng::Vec2(0.0f);
    before = aim.angles;
    const sight::Angles have = sight::AnglesOf(lv.rig.camera->transform().forward());
    const eng::Vec2 error(WrapDegrees(aim.angles.yaw - have.yaw), aim.angles.pitch - have.pitch);
    if (std::abs(error.x) < tolerance && std::abs(error.y) < tolerance) {
      // The thumb rests on the stick (a finger held still turns nothing) while the other
      // finger taps the scope or shoot button.
      lv.turned = true;
      co_return;
    }
    // A stick that let go meanwhile (hidden and shown again) takes a new press.
    if (lv.fingerDown && lv.stick && !lv.stick->isDragging) co_await LiftFinger();
    if (!lv.fingerDown) {
      // Thumb on the stick (the stick follows from the first pixel).
      lv.finger = home;
      finger_->PointerDown(NextFrameNumber(), lv.finger, kThumb);
      lv.fingerDown = true;
      co_await NextFrame{};
      continue;
    }
    const eng::Vec2 turn =
        glm::clamp(error * kGain + follow, eng::Vec2(-kMaxTurn), eng::Vec2(kMaxTurn));
    // The view turns fewer degrees per pixel through the scope.
    eng::Vec2 step = turn / std::max(lv.view->DegreesPerUnit(), 1e-3f) * pixelsPerUnit;
    if (const float len = glm::length(step); len > kMaxStep) step *= kMaxStep / len;
    const eng::Vec2 next = lv.finger + step;
    if (!Inside(box, next)) {
      // The thumb has run out of room: lift it and start again from the base.
      co_await LiftFinger();
      continue;
    }
    lv.finger = next;
    finger_->PointerMove(NextFrameNumber(), lv.finger, kThumb);
    co_await NextFrame{};
  }
  co_await LiftFinger();
}

eng::GameObject* Player::TopmostAtCentre(eng::GameObject* button) const {
  auto* ui = world_.service<eng::ui::UiSystem>();
  auto* rect = button->GetComponent<eng::ui::RectTransform>();
  if (!ui || !rect) return button;
  eng::GameObject* hit = ui->Raycast(Centre(*rect));
  for (eng::GameObject* o = hit; o; o = o->parent())
    if (o == button) return button;
  return hit;
}

Task Player::Tap(eng::GameObject* target) {
  // Held by reference across the frames waited: the button may go with its scene meanwhile.
  const eng::Ref<eng::GameObject> button(target);
  if (!button || !button->activeInHierarchy()) co_return;
  if (!button->GetComponent<eng::ui::RectTransform>()) co_return;
  // A person waits for a page that is still going (the start-up advice page over the menu).
  const double since = world_.time().unscaledTimeAsDouble();
  eng::GameObject* top = TopmostAtCentre(button.get());
  while (top != button.get() && world_.time().unscaledTimeAsDouble() - since < kCoveredSeconds) {
    co_await NextFrame{};
    if (!button || !button->activeInHierarchy()) co_return;
    top = TopmostAtCentre(button.get());
  }
  if (top != button.get())
    Trace(button->name() + " is covered by " + (top ? top->name() : std::string("nothing")));
  co_await TapAt(Centre(*button->GetComponent<eng::ui::RectTransform>()));
}

Task Player::LiftFinger() {
  if (!level_ || !level_->fingerDown) co_return;
  finger_->PointerUp(NextFrameNumber(), level_->finger, kThumb);
  level_->fingerDown = false;
  co_await NextFrame{};
}

Task Player::TapAt(eng::Vec2 screenPoint) {
  // With the other finger, the thumb staying where it is: down in one frame, up (the click) in
  // the next.
  finger_->Tap(NextFrameNumber(), screenPoint, kTapFinger);
  co_await NextFrame{};
  co_await NextFrame{};
}

bool Player::AdvertShowing() const {
  const std::shared_ptr<desktop::NativeViews> views = Views();
  return views && views->advertShowing();
}

std::shared_ptr<desktop::NativeViews> Player::Views() const {
  const eng::Native* native = world_.service<eng::Native>();
  if (!native) return nullptr;
  return std::dynamic_pointer_cast<desktop::NativeViews>(native->currentActivity());
}

Task Player::DismissAdverts() {
  const double since = world_.time().unscaledTimeAsDouble();
  while (world_.time().unscaledTimeAsDouble() - since < kAdvertSeconds) {
    const std::shared_ptr<desktop::NativeViews> views = Views();
    if (!views || !views->advertShowing()) co_return;
    if (views->nativeShowing() && !views->videoShowing() && !views->splashShowing()) {
      const eng::Renderer* r = world_.service<eng::Renderer>();
      const eng::Vec2 screen =
          r ? eng::Vec2(static_cast<float>(r->screenWidth()), static_cast<float>(r->screenHeight()))
            : eng::Vec2(0.0f);
      Trace("close the native advert");
      co_await TapAt(desktop::NativeStandIn::NativeCloseButton(screen).center());
    } else {
      co_await NextFrame{};  // a splash or a video: it goes away by itself
    }
  }
  Trace("an advert still covers the window");
}

bool Player::OnTarget(const Target& target, std::string* met) const {
  const Level& lv = *level_;
  eng::PhysicsWorld& physics = *world_.service<eng::PhysicsWorld>();
  // The view rests: the rifle will cast along the muzzle as it points now.
  sight::Aim ray;
  ray.origin = lv.rig.muzzle->transform().position();
  ray.direction = lv.rig.muzzle->transform().forward();
  ray.inRange = true;
  const sight::Look look = sight::Cast(physics, ray, false);
  bool onTarget = ExpectedHit(target, look.hit);
  if (!onTarget && target.kind != Target::Kind::Prop && target.foe >= 0) {
    // A walker: where it will be when the ray goes out, and nothing else closer on the way.
    const Level::Foe& foe = lv.foes[target.foe];
    eng::Vec3 point;
    if (foe.enemy && glm::length(foe.velocity) > 0.05f && TargetPoint(target, point)) {
      const sight::Zones z = sight::ZonesOf(*foe.enemy);
      const eng::Collider* zone = target.body ? z.body : z.head;
      const float along = glm::dot(point - ray.origin, ray.direction);
      onTarget = zone && RayDistance(point, ray.origin, ray.direction) < 0.6f * WorldRadius(zone) &&
                 (!look.hit || sight::IsZone(z, look.hit) || look.distance > along - 0.4f);
    }
  }
  if (!onTarget && met) *met = look.hit ? look.hit->gameObject()->Path() : "nothing";
  return onTarget;
}

Task Player::Fire(const Target& target) {
  Level& lv = *level_;
  lv.fired = false;
  std::string met;
  if (!OnTarget(target, &met)) {
    Trace("off target: the ray meets " + met);
    co_return;
  }
  co_await Tap(lv.shootButton.get());
  Trace("shot " + std::to_string(lv.result.shots + 1) +
        (world_.FindWithTag("Bullet") ? "" : " (no bullet came out)"));
  ++lv.result.shots;
  lv.fired = true;
}

Task Player::Settle() {
  // The flight: until the bullet has gone and time runs at its normal pace again.
  const double shot = world_.time().timeAsDouble();
  while ((world_.FindWithTag("Bullet") || world_.time().timeScale() != 1.0f) &&
         world_.time().timeAsDouble() - shot < kFlightSeconds)
    co_await NextFrame{};
  const double landed = world_.time().timeAsDouble();
  while (world_.time().timeAsDouble() - landed < kDropSeconds) co_await NextFrame{};
  // Blasted props fly off and come to rest, or leave the level.
  const double rest = world_.time().timeAsDouble();
  auto moving = [&] {
    const eng::Vec3 eye = level_->rig.camera->transform().position();
    std::vector<eng::GameObject*> props;
    for (auto* p : world_.FindObjectsOfType<gameplay::DangerBomb>())
      props.push_back(p->gameObject());
    for (auto* p : world_.FindObjectsOfType<gameplay::BlackObstacles>())
      props.push_back(p->gameObject());
    for (auto* p : world_.FindObjectsOfType<gameplay::OrangeObstacles>())
      props.push_back(p->gameObject());
    for (eng::GameObject* p : props) {
      auto* body = p->GetComponent<eng::Rigidbody>();
      if (!body || glm::distance(p->transform().position(), eye) > kFarAway) continue;
      if (glm::length(body->velocity()) > kRestSpeed) return true;
    }
    return false;
  };
  while (moving() && world_.time().timeAsDouble() - rest < kRestSeconds) co_await NextFrame{};
}

// Reports ---------------------------------------------------------------------------------------

std::string FormatLevel(const LevelResult& r, int place, int count) {
  char head[64];
  std::snprintf(head, sizeof head, "[%2d/%d] ", place, count);
  std::string line = head + std::string("关卡 ") + r.name + "  ";
  line += r.cleared ? "cleared" : "NOT cleared (" + r.problem + ")";
  char rest[256];
  std::snprintf(rest, sizeof rest,
                "  enemies %d  shots %d  head %d  body %d  obstacle %d  bomb %d  accuracy %s  "
                "stars %d  coins %d  %.1f game s",
                r.enemies, r.shots, r.headKills, r.bodyKills, r.obstacleKills, r.bombKills,
                r.accuracy.empty() ? "-" : r.accuracy.c_str(), r.stars, r.coins, r.gameSeconds);
  return line + rest;
}

std::string FormatSummary(const std::vector<LevelResult>& results, int count) {
  LevelResult sum;
  int cleared = 0;
  for (const LevelResult& r : results) {
    sum.shots += r.shots;
    sum.headKills += r.headKills;
    sum.bodyKills += r.bodyKills;
    sum.obstacleKills += r.obstacleKills;
    sum.bombKills += r.bombKills;
    sum.coins += r.coins;
    sum.gameSeconds += r.gameSeconds;
    if (r.cleared) ++cleared;
  }
  char line[256];
  std::snprintf(line, sizeof line,
                "autoplay: %d levels played, %d shots, %d kills (head %d, body %d, obstacle %d, "
                "bomb %d), %d coins, %.1f game seconds\n",
                static_cast<int>(results.size()), sum.shots, sum.kills(), sum.headKills,
                sum.bodyKills, sum.obstacleKills, sum.bombKills, sum.coins, sum.gameSeconds);
  return line + std::string("cleared ") + std::to_string(cleared) + " of " + std::to_string(count) +
         " levels";
}

}  // namespace autoplay
