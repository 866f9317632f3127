// The level check: every shipped level passes; broken copies of them, made here, fail with the
// file and the object named.

#include "tools/levelcheck/levelcheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Joins the formatted problems one per line for use as a failure message. An empty list gives an
// empty string.
std::string Describe(const std::vector<levelcheck::Problem>& problems) {
  std::string out;
  for (const auto& p : problems) out += levelcheck::Format(p) + "\n";
  return out;
}

TEST(LevelCheck, EveryShippedLevelPasses) {
  std::vector<std::string> files;
  std::string error;
  ASSERT_TRUE(levelcheck::LevelFiles(SCOPESHOT_ASSETS, files, error)) << error;
  // The exact count keeps the loop below from passing merely because the listing came back short.
  // Adding or removing a shipped level means changing this number.
  ASSERT_EQ(files.size(), 10u);
  for (const std::string& file : files) {
    const auto problems = levelcheck::CheckLevel(SCOPESHOT_ASSETS, file);
    EXPECT_TRUE(problems.empty()) << Describe(problems);
  }
}

/// The game's assets with a Scenes folder of its own, where broken copies of levels go.
class BrokenLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Leftovers under the same id are removed first, because create_symlink throws when the name
    // already exists.
    root_ = fs::temp_directory_path() / ("scopeshot-levelcheck-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Scenes");
    // Scenes is left out here and made as a real folder. Were it a link too, writing Broken.json
    // would put the file into the shipped assets.
    for (const auto& entry : fs::directory_iterator(SCOPESHOT_ASSETS))
      if (entry.path().filename() != "Scenes")
        fs::create_symlink(entry.path(), root_ / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(fs::path(SCOPESHOT_ASSETS) / "Scenes"))
      fs::create_symlink(entry.path(), root_ / "Scenes" / entry.path().filename());
  }
  void TearDown() override {
    std::error_code ec;
    // remove_all deletes the links themselves and does not follow them, so the shipped files stay.
    // With the error_code overload a failed removal does not throw.
    fs::remove_all(root_, ec);
  }

  static Json Read(const std::string& level) {
    std::ifstream in(fs::path(SCOPESHOT_ASSETS) / "Scenes" / (level + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    // Exceptions are on, so a level that is missing (empty text) or malformed ends the test here
    // instead of giving an empty scene to break.
    return Json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
  }
  // Searches only the given array, not the children inside its objects. The result refers into
  // that array, so a case edits the scene in place. A name that is not found fails the test
  // without stopping it.
  static Json& Named(Json& objects, const std::string& name) {
    for (Json& o : objects)
      if (o.value("name", "") == name) return o;
    ADD_FAILURE() << "no object " << name;
    static Json none;
    return none;
  }
  /// Writes `scene` as "Scenes/Broken" and checks it.
  std::vector<levelcheck::Problem> Check(const Json& scene) {
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before CheckLevel reads it. Each case overwrites the copy of the one before.
    std::ofstream(root_ / "Scenes" / "Broken.json") << scene.dump(1);
    return levelcheck::CheckLevel(root_.string(), "Scenes/Broken");
  }

  fs::path root_;
};

TEST_F(BrokenLevels, NameTheFileTheObjectAndWhatIsWrong) {
  struct Case {
    const char* what;
    const char* level;
    std::function<void(Json& objects)> breakIt;
    const char* object;   // expected in the problem's object path (or the text, for load errors)
    const char* finding;  // expected in the problem's text
  };
  const Case cases[] = {
      {"a reference to an object that is not there", "Level07",
       [](Json& o) {
         Named(o, "Finish")["components"][0]["uiText"]["ref"] = "FinishLabel/Nowhere";
       },
       "Finish", "FinishLabel/Nowhere"},
      {"a required reference left unset", "Level01",
       [](Json& o) {
         Named(o, "HUD")["overrides"] = {{"Ingamemanager.Accuracy", nullptr}};
       },
       "HUD", "Ingamemanager.Accuracy is not set"},
      {"an enemy without a head or bones", "Level01",
       [](Json& o) {
         o.push_back({{"name", "Headless"},
                      {"tag", "Body"},
                      {"position", {3, 0, 12}},
                      {"components",
                       {{{"type", "Enemy"}},
                        {{"type", "CapsuleCollider"}},
                        {{"type", "Rigidbody"}, {"isKinematic", true}}}},
                      {"children", {{{"name", "Figure"}}}}});
       },
       "Headless", "without its head"},
      {"a walker outside `characters`", "Level03",
       [](Json& o) {
         Json& walkers = Named(o, "Walkers")["children"];
         // The walker is copied to the top level before it is erased from its group. The reference
         // stays valid although the push may move the top-level objects, since the children live
         // in storage that moves with their parent's pointer.
         o.push_back(walkers[0]);
         walkers.erase(walkers.begin());
       },
       "Patrol A", "outside `characters`"},
      {"an enemy walled in", "Level01",
       [](Json& o) {
         // The wall is the added object, but the expected problem names the enemy behind it, which
         // can no longer be hit.
         o.push_back({{"name", "Blind"},
                      {"position", {0, 1.5, 11}},
                      {"components", {{{"type", "BoxCollider"}, {"size", {8, 3, 0.3}}}}}});
       },
       "Target", "no ray from the muzzle"},
      {"an enemy beyond the view's turn", "Level01",
       [](Json& o) {
         Named(o, "Target")["position"] = {-10, 0, -3};
       },
       "Target", "no ray from the muzzle"},
      {"a walker whose path goes behind a hut", "Level03",
       [](Json& o) {
         Named(o, "Walkers")["children"][2]["overrides"]["SplinePath.points"] = {{-5, 0, 42},
                                                                                 {-10, 0, 38.6}};
       },
       "Patrol C", "of its"},
      {"a bullet-camera stop in the aiming ray's way", "Level01",
       [](Json& o) { Named(o, "BulletCameraStop")["layer"] = "Default"; }, "BulletCameraStop",
       "IgnoreRaycast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json scene = Read(c.level);
    c.breakIt(scene["objects"]);
    const std::vector<levelcheck::Problem> problems = Check(scene);
    bool named = false;
    // One and the same problem has to carry both the object and the finding; a match spread over
    // two problems does not count. Further problems are allowed, as one break can cause several.
    for (const levelcheck::Problem& p : problems) {
      EXPECT_EQ(p.file, "Scenes/Broken");
      if ((p.object.find(c.object) != std::string::npos ||
           p.what.find(c.object) != std::string::npos) &&
          p.what.find(c.finding) != std::string::npos)
        named = true;
    }
    EXPECT_TRUE(named) << Describe(problems);
    // The unbroken level passes in the same place.
    if (std::string(c.what) == cases[0].what) {
      // Runs for the first case only. It shows that the linked folder itself causes no problems,
      // so the failures above come from the breaks.
      EXPECT_TRUE(Check(Read(c.level)).empty());
    }
  }
}

}  // namespace
