/*
 * Loads one level scene into a private world, lets it run two frames, and has a Checker walk its
 * objects and collect problems as file, object path and text. Most checks only read the scene,
 * through typed lookups or through reflected fields written out as JSON. The reach check moves
 * walkers along their paths and steps the world, so it has to run after the others. Log output is
 * captured and kept off stderr while a world is in use, and the captured lines supply the reason
 * when a scene or the scene list fails to load.
 */
#include "tools/levelcheck/levelcheck.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/spline/spline.h"
#include "gameplay/end_wall.h"
#include "gameplay/enemy.h"
#include "gameplay/ingamemanager.h"
#include "gameplay/joystick_control.h"
#include "gameplay/main_camera.h"
#include "gameplay/scope_buttons.h"
#include "gameplay/sniper_holder.h"
#include "gameplay/stop_bullet_follow_camera.h"
#include "runtime/autoplay/sight.h"
#include "runtime/game_start.h"
#include "runtime/recipe.h"

namespace levelcheck {

namespace {

using runtime::kFirstLevel;
/// Points of a walker's path that must be within reach (a shot may stop it anywhere).
constexpr int kPathSamples = 9;

/// References a level cannot do without, by component type and field.
const std::map<std::string, std::vector<std::string>>& RequiredFields() {
  static const std::map<std::string, std::vector<std::string>> fields{
      {"Ingamemanager",
       {"levelnumber", "numberofenemies", "numberofcoins", "coinImage", "Coin3d", "Completesmiles",
        "levelcompletepanel", "levelcompletesmile", "lvlcompletetext", "levelcomleteparticle",
        "Bloodparticle", "Bombparticle", "Accuracy"}},
      {"SniperHolder", {"maincamera", "raystartpoint", "Bullet", "WeaponCamera"}},
      {"JoyStickControl", {"background", "handle"}},
      {"FinishText", {"uiText", "player"}},
  };
  return fields;
}

/// The field `name` of `c` as file text, searching the type and its bases; null when the type
/// has no such field.
eng::Json FieldValue(eng::Component* c, const std::string& name, bool& found) {
  // Tells a missing field from one that is present but null, since both return null JSON.
  found = false;
  // Goes from the component's own type up to its bases, so the most derived field of that name
  // wins.
  for (const eng::TypeInfo* t = &c->typeInfo(); t; t = t->base)
    if (const eng::FieldInfo* f = t->FindField(name)) {
      found = true;
      return f->write(c->typeInfo().self(c));
    }
  return nullptr;
}

// Runs the checks on one loaded world and gathers their results in `problems`. It keeps a
// reference to the world, so it must not outlive it.
class Checker {
 public:
  Checker(eng::World& world, std::string file) : world_(world), file_(std::move(file)) {}

  std::vector<Problem> problems;

  // A null object stands for the file as a whole: the path stays empty and Format() leaves it out.
  void Report(const eng::GameObject* o, const std::string& what) {
    problems.push_back({file_, o ? o->Path() : std::string(), what});
  }

  void Pieces() {
    // Takes a pointer to any component type and only tests it for null, so one lambda serves all
    // the lookups below.
    const auto one = [&](auto* found, const char* what) {
      if (!found) Report(nullptr, std::string("no ") + what);
    };
    const auto managers = world_.FindObjectsOfType<gameplay::Ingamemanager>();
    if (managers.empty()) Report(nullptr, "no level manager (Ingamemanager)");
    // Starts at 1 because the first manager found is the legitimate one; three managers give two
    // reports.
    for (size_t i = 1; i < managers.size(); ++i)
      Report(managers[i]->gameObject(), "a second level manager");
    one(world_.FindObjectOfType<gameplay::SniperHolder>(), "rifle (SniperHolder)");
    one(world_.FindObjectOfType<gameplay::MainCamera>(),
        "main camera turned by the joystick (MainCamera)");
    one(world_.FindObjectOfType<gameplay::JoyStickControl>(), "aiming joystick (JoyStickControl)");
    one(world_.FindObjectOfType<gameplay::ScopeBtn>(), "scope button (ScopeBtn)");
    one(world_.FindObjectOfType<gameplay::ShootBtn>(), "shoot button (ShootBtn)");
    // Hidden until the rifle goes up.
    one(world_.FindObjectOfType<gameplay::UnScopeBtn>(true), "unscope button (UnScopeBtn)");
    one(world_.FindObjectOfType<gameplay::EndWall>(),
        "end wall (EndWall) to take the bullets that miss");
    // The rifle looks these up by tag when it is created.
    if (auto* rifle = world_.FindObjectOfType<gameplay::SniperHolder>()) {
      if (!rifle->ScopeOverlay)
        Report(rifle->gameObject(), "no scope overlay (an object tagged \"Scopeoverlay\")");
      if (!rifle->ScopeBtn) Report(rifle->gameObject(), "no scope button tagged \"ScopeBtn\"");
    }
    for (gameplay::StopBulletFollowCamera* stop :
         world_.FindObjectsOfType<gameplay::StopBulletFollowCamera>())
      if (stop->gameObject()->layer() != eng::layers::IgnoreRaycast)
        Report(stop->gameObject(),
               "the bullet-camera stop is not on the \"IgnoreRaycast\" layer: the "
               "aiming ray would stop at it");
  }

  void References() {
    for (eng::Component* c : world_.FindObjectsOfType<eng::Component>(true)) {
      const std::string& type = c->typeInfo().name;
      // Looked up by the component's exact type name, so a type derived from a listed one is not
      // matched, though the fields themselves may come from its bases.
      if (auto it = RequiredFields().find(type); it != RequiredFields().end()) {
        for (const std::string& name : it->second) {
          bool found = false;
          const eng::Json v = FieldValue(c, name, found);
          // Only null and an empty list count as unset: a number 0 or an empty text passes. A
          // listed name that the type does not have is passed over.
          if (found && (v.is_null() || (v.is_array() && v.empty())))
            Report(c->gameObject(), type + "." + name + " is not set");
        }
      }
      // Calls of event lists (buttons' click lists and the like) need a target.
      for (const eng::TypeInfo* t = &c->typeInfo(); t; t = t->base)
        for (const eng::FieldInfo& f : t->fields) {
          // Every reflected field is written out as JSON, so event lists are recognised by shape
          // (objects with "operation" and "target") and new component types need no entry here.
          const eng::Json v = f.write(c->typeInfo().self(c));
          if (!v.is_array()) continue;
          for (size_t i = 0; i < v.size(); ++i)
            if (v[i].is_object() && v[i].contains("operation") && v[i].contains("target") &&
                v[i]["target"].is_null())
              Report(c->gameObject(), type + "." + f.name + "[" + std::to_string(i) + "] (" +
                                          v[i]["operation"].get<std::string>() + ") has no target");
        }
    }
  }

  // Checks each enemy, active or not, against a layout fixed by child index: child 0 of the root
  // is the figure, and within the figure child 0 is the skin and child 2 the head. Reordering
  // children in a scene therefore breaks an enemy even when all its parts are there.
  void Enemies() {
    for (gameplay::Enemy* e : world_.FindObjectsOfType<gameplay::Enemy>(true)) {
      eng::GameObject* root = e->gameObject();
      if (root->tag() != "Body")
        Report(root, "an enemy's root must be tagged \"Body\", not \"" + root->tag() + "\"");
      if (!root->GetComponent<eng::CapsuleCollider>())
        Report(root, "enemy without its body zone (CapsuleCollider)");
      if (!root->GetComponent<eng::Rigidbody>())
        Report(root, "enemy without a rigid body on its root");
      eng::GameObject* figure = root->childCount() > 0 ? root->GetChild(0) : nullptr;
      if (!figure) {
        Report(root, "enemy without its figure (child 0)");
        // The skin and head are looked up under the figure, so nothing below can be tested without
        // it. The ragdoll checks are skipped for this enemy as well.
        continue;
      }
      if (!figure->GetComponent("FigureAnimator"))
        Report(figure, "figure without its animation (FigureAnimator)");
      eng::GameObject* skin = figure->childCount() > 0 ? figure->GetChild(0) : nullptr;
      if (!skin || !skin->GetComponent("MeshRenderer"))
        Report(figure, "figure without its skin (child 0 with a MeshRenderer)");
      // Index 2 exists only from three children on.
      eng::GameObject* head = figure->childCount() > 2 ? figure->GetChild(2) : nullptr;
      // The null test comes first so that the later ones may use `head`. The ownership test in the
      // else branch relies on this condition having proved that the Head component exists.
      if (!head || head->tag() != "Head" || !head->GetComponent<gameplay::Head>() ||
          !head->GetComponent<eng::SphereCollider>()) {
        Report(root,
               "enemy without its head (figure child 2, tagged \"Head\", with Head and a "
               "SphereCollider)");
      } else if (head->GetComponent<gameplay::Head>()->_enemy.get() != e) {
        Report(head, "the head does not belong to its enemy");
      }
      if (e->ragdollRb.empty()) Report(root, "enemy without ragdoll bones");
      for (const auto& bone : e->ragdollRb)
        if (bone && !bone->gameObject()->GetComponent<eng::Collider>())
          Report(bone->gameObject(), "ragdoll bone without a collider");
    }
  }

  // Checks the container rule from both sides: each enemy that follows a spline must be a direct
  // child of a `characters` object, and each direct child of such an object must have a follower.
  void Walkers() {
    for (eng::SplineFollower* f : world_.FindObjectsOfType<eng::SplineFollower>(true)) {
      eng::GameObject* o = f->gameObject();
      // Followers on objects without an Enemy are none of this check's business.
      if (!o->GetComponent<gameplay::Enemy>()) continue;
      eng::GameObject* parent = o->parent();
      if (!parent || !parent->GetComponent<gameplay::characters>())
        Report(o, "walker outside `characters`: a shot would not stop it");
      if (!f->ActivePath()) Report(o, "walker without a path (SplinePath)");
    }
    for (gameplay::characters* c : world_.FindObjectsOfType<gameplay::characters>(true))
      for (int i = 0; i < c->gameObject()->childCount(); ++i) {
        eng::GameObject* child = c->gameObject()->GetChild(i);
        if (!child->GetComponent<eng::SplineFollower>())
          Report(child, "a child of `characters` that does not walk (no SplineFollower)");
      }
  }

  // Tests active enemies only, unlike the checks above. Walkers are left with auto-follow off at
  // the last place tried, so a check that needs their starting pose must run before this one.
  void Reach() {
    sight::Rig rig;
    auto* physics = world_.service<eng::PhysicsWorld>();
    if (!physics || !sight::Rig::Find(world_, rig)) return;  // reported as a missing piece
    for (gameplay::Enemy* e : world_.FindObjectsOfType<gameplay::Enemy>()) {
      eng::SplineFollower* walk = e->GetComponent<eng::SplineFollower>();
      eng::SplinePath* path = walk ? walk->ActivePath() : nullptr;
      // An enemy that stands still, or whose path has no length, is tried once where it is.
      if (!path || path->length() <= 0) {
        if (!Reachable(*physics, rig, *e)) Report(e->gameObject(), Unreachable());
        continue;
      }
      // Wherever a shot stops the walker, it must still be in reach.
      walk->SetAutoFollow(false);
      for (int i = 0; i < kPathSamples; ++i) {
        // Dividing by one less than the sample count includes both ends: nine samples on a 16 m
        // path fall at 0, 2, 4 and so on up to 16 m.
        walk->distance = path->length() * static_cast<float>(i) / (kPathSamples - 1);
        walk->Place();
        // Frames enough for a physics step, which takes the walker's new pose in (kinematic
        // bodies move in the step).
        world_.RunFrames(2);
        if (!Reachable(*physics, rig, *e)) {
          char at[64];
          std::snprintf(at, sizeof at, " (at %.1f m of its %.1f m path)", walk->distance,
                        path->length());
          Report(e->gameObject(), Unreachable() + at);
          // One report per walker, for the first place that fails.
          break;
        }
      }
    }
  }

 private:
  static std::string Unreachable() {
    return "no ray from the muzzle reaches its head or body within the view's range, directly "
           "or through props a shot removes";
  }

  // One point is enough: head points are tried before body points, and the first ray whose hit
  // belongs to this enemy's zones ends the search. Points out of the view's range are skipped
  // without casting a ray.
  static bool Reachable(eng::PhysicsWorld& physics, const sight::Rig& rig,
                        const gameplay::Enemy& e) {
    const sight::Zones z = sight::ZonesOf(e);
    for (const auto* points : {&z.headPoints, &z.bodyPoints})
      for (const eng::Vec3& p : *points) {
        const sight::Aim aim = sight::AimAt(rig, p);
        if (aim.inRange && sight::IsZone(z, sight::Cast(physics, aim, true).hit)) return true;
      }
    return false;
  }

  eng::World& world_;
  std::string file_;
};

}  // namespace

std::string Format(const Problem& p) {
  return p.file + ": " + (p.object.empty() ? "" : p.object + ": ") + p.what;
}

// Appends to `files` without clearing it. A list with no scene from kFirstLevel on still counts as
// read and adds nothing.
bool LevelFiles(const std::string& assetsRoot, std::vector<std::string>& files,
                std::string& error) {
  eng::World world({assetsRoot, 1});
  eng::LogCapture log;
  const bool quiet = eng::log::SetEchoToStderr(false);
  const bool read = world.LoadSceneList("scenes");
  // Restored before the result is looked at, so both ways out leave the echo as it was.
  eng::log::SetEchoToStderr(quiet);
  if (!read) {
    error = "cannot read the scene list in " + assetsRoot +
            (log.lines().empty() ? "" : ": " + log.lines().back().text);
    return false;
  }
  for (int i = kFirstLevel; i < world.sceneCount(); ++i) files.push_back(world.sceneInfo(i)->file);
  return true;
}

std::vector<Problem> CheckLevel(const std::string& assetsRoot, const std::string& file) {
  eng::LogCapture log;
  const bool echo = eng::log::SetEchoToStderr(false);
  // Declared outside the block so the results outlive the world. The block destroys the world
  // while the echo is still off, which keeps shutdown messages off stderr too.
  std::vector<Problem> problems;
  {
    runtime::Recipe recipe;
    recipe.memoryPrefs = true;
    eng::World world({assetsRoot, 1});
    if (!runtime::Install(world, recipe)) {
      problems.push_back({file, "", "the game's services did not start"});
    } else {
      // The list holds just this file, which makes it scene 0. Its name is the last part of the
      // path: "Scenes/Level03" is listed as "Level03".
      world.SetSceneList({{std::filesystem::path(file).filename().string(), file}});
      if (!world.LoadSceneNow(0)) {
        std::string why = "does not load";
        // Runs through all lines without stopping, so the last error logged wins; "does not load"
        // stays when there was none.
        for (const eng::LogLine& line : log.lines())
          if (line.level == eng::LogLevel::Error) why = line.text;
        problems.push_back({file, "", why});
      } else {
        // Let every component start (enemies switch their bones' colliders off) and the
        // physics take the scene in.
        world.RunFrames(2);
        Checker check(world, file);
        // Pieces() goes before Reach(), which returns silently when the rig is incomplete and
        // counts on that having been reported.
        check.Pieces();
        check.References();
        check.Enemies();
        check.Walkers();
        check.Reach();
        problems = std::move(check.problems);
      }
    }
  }
  // Puts back the caller's setting, which matters when several levels are checked in a row.
  eng::log::SetEchoToStderr(echo);
  return problems;
}

}  // namespace levelcheck
