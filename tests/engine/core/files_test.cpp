// Scene, template and data-asset files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/data_asset.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "tests/engine/core/probe.h"

using test::Probe;

namespace {

// Data asset type that files select with "type": "Tuning". A key left out of the file keeps the
// initialiser given here, so a file holding just the type loads with lives 3, no steps and a zero
// offset.
class Tuning : public eng::DataAsset {
  ENGINE_DATA_ASSET(Tuning, eng::DataAsset)
 public:
  int lives = 3;
  std::vector<float> steps;
  eng::Vec3 offset{0.0f};
};

}  // namespace

ENGINE_REGISTER(Tuning)
void Tuning::Reflect(eng::TypeBuilder<Tuning>& t) {
  // These strings are the JSON keys, and load errors repeat them after the type name, as in
  // "Tuning.lives". Renaming one breaks the files and the expected messages below.
  t.Field("lives", &Tuning::lives).Field("steps", &Tuning::steps).Field("offset", &Tuning::offset);
}

namespace {

// A component with a rotation field.
class Aim : public eng::Component {
  ENGINE_COMPONENT(Aim, eng::Component)
 public:
  // The scalar part comes first, so this is the identity rotation. Files write the field as three
  // angles in degrees, not as four quaternion parts, which is what the error for a bad value says.
  eng::Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace

ENGINE_REGISTER(Aim)
void Aim::Reflect(eng::TypeBuilder<Aim>& t) {
  t.Field("turn", &Aim::turn);
}

namespace {

// A scratch assets folder for files written by a test, of this process alone: ctest runs the
// suite twice at once (as it is, and repeated and shuffled), and both share the temp folder.
class ScratchAssets : public ::testing::Test {
 protected:
  ScratchAssets() {
    // The process id keeps two simultaneous runs of the suite apart, and the test name keeps the
    // tests of one run apart.
    root = std::filesystem::temp_directory_path() /
           ("scopeshot-files-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before its destructor may have left a folder behind, and process ids get
    // reused. Stale files would show up in folder listings, so the test starts from an empty
    // folder.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // These tests provoke errors on purpose, so the echo would flood the output. LogCapture still
    // sees the messages. The setting is global to the process, hence the destructor turns it back
    // on.
    eng::log::SetEchoToStderr(false);
  }
  ~ScratchAssets() override {
    eng::log::SetEchoToStderr(true);
    std::filesystem::remove_all(root);
  }
  // Takes an asset path as the loader does, relative to the root and without extension:
  // "Data/Sub/A" becomes root/Data/Sub/A.json, with missing folders made on the way. Writing to
  // the same path again replaces the old text, which the case loops rely on.
  void Write(const std::string& rp, const std::string& text) {
    auto p = root / (rp + ".json");
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a loader can open the file.
    std::ofstream(p) << text;
  }
  std::filesystem::path root;
};

}  // namespace

TEST(Files, TemplateCopyPointsInternalReferencesAtTheCopy) {
  eng::log::SetEchoToStderr(false);
  eng::World world({SCOPESHOT_FIXTURES, 1});
  ASSERT_TRUE(world.LoadSceneList("scenes"));
  ASSERT_TRUE(world.LoadSceneNow(world.SceneIndexOf("Guns")));

  eng::GameObject* left = world.Find("Left");
  eng::GameObject* right = world.Find("Right");
  ASSERT_TRUE(left && right);
  auto* lp = left->GetComponent<Probe>();
  // Left and Right come from the same template. Comparing with the Muzzle found under the same gun
  // shows that the reference was redirected per copy and does not point into the template or the
  // other gun.
  EXPECT_EQ(lp->other.get(), left->Find("Muzzle"));
  EXPECT_EQ(lp->peer.get(), left->Find("Muzzle")->GetComponent<Probe>());
  EXPECT_EQ(right->GetComponent<Probe>()->other.get(), right->Find("Muzzle"));
  // Overrides apply to one instance only.
  EXPECT_FLOAT_EQ(lp->speed, 3);
  EXPECT_FLOAT_EQ(left->Find("Muzzle")->GetComponent<Probe>()->speed, 9);
  EXPECT_FLOAT_EQ(right->Find("Muzzle")->GetComponent<Probe>()->speed, 7);
  EXPECT_FLOAT_EQ(left->transform().position().x, -1);

  // A runtime copy of a scene object: inside references remapped, outside ones kept.
  eng::GameObject* outside = world.CreateObject("Outside");
  lp->deactivateInAwake = nullptr;
  eng::GameObject* copy = world.Instantiate(left);
  auto* cp = copy->GetComponent<Probe>();
  EXPECT_EQ(copy->name(), "Left(Clone)");
  EXPECT_EQ(cp->other.get(), copy->Find("Muzzle"));
  EXPECT_NE(cp->other.get(), left->Find("Muzzle"));
  // Now the reference leads out of the copied tree. There is no counterpart in the new copy to
  // redirect it to, so copy2 must hold the very same outside object.
  lp->other = outside;
  eng::GameObject* copy2 = world.Instantiate(left, eng::Vec3(5, 0, 0), eng::Quat(1, 0, 0, 0));
  EXPECT_EQ(copy2->GetComponent<Probe>()->other.get(), outside);
  EXPECT_FLOAT_EQ(copy2->Find("Muzzle")->transform().position().z, 1);
  EXPECT_FLOAT_EQ(copy2->transform().position().x, 5);

  // The template itself is never hooked and stays unchanged.
  eng::GameObject* tmpl = world.LoadTemplate("Templates/Gun");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_TRUE(tmpl->isTemplate());
  EXPECT_FALSE(tmpl->GetComponent<Probe>()->awoken());
  EXPECT_EQ(tmpl->GetComponent<Probe>()->other.get(), tmpl->Find("Muzzle"));
}

TEST(Files, BrokenSceneNamesFileObjectAndFieldAndLoadsNothing) {
  eng::log::SetEchoToStderr(false);
  eng::World world({SCOPESHOT_FIXTURES, 1});
  ASSERT_TRUE(world.LoadSceneList("scenes"));
  ASSERT_TRUE(world.LoadSceneNow(world.SceneIndexOf("Target")));
  // The journal is shared by the whole process and already holds the hooks of Target's load.
  // Clearing it here makes the emptiness check below speak for the broken scene alone.
  test::Journal().clear();
  eng::LogCapture log;
  EXPECT_FALSE(world.LoadSceneNow(world.SceneIndexOf("Broken")));
  EXPECT_TRUE(
      log.Contains("Scenes/Broken: object \"Enemy/Head\": field \"Probe.speeed\": no such field",
                   eng::LogLevel::Error))
      << log.Text();
  // Nothing of the broken scene ran; the old scene stays.
  EXPECT_TRUE(test::Journal().empty());
  EXPECT_EQ(world.activeScene().name(), "Target");
  EXPECT_NE(world.Find("Arrived"), nullptr);

  // Through the frame loop too.
  world.LoadScene("Broken");
  // LoadScene just files a request, and the switch is tried at the end of this frame. The failure
  // therefore surfaces inside Frame, which must carry on with the old scene.
  world.Frame(1.0 / 60);
  EXPECT_EQ(world.activeScene().name(), "Target");
}

TEST_F(ScratchAssets, FileErrorsAreClear) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message is matched as a part of the logged line. Columns count from 1: in the text with
  // the doubled comma, the first comma is character 27 and the second, where parsing stops, is
  // character 28.
  const Case cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": "fast"}]}]})",
       "object \"A\": field \"Probe.speed\": expected a number, got text"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "object \"A\": field \"components\": unknown component type \"Nope\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": {"ref": "B/C"}}]}]})",
       "object \"A\": field \"Probe.other\": no object at path \"B/C\""},
      {R"({"objects": [{"name": "A", "colour": 1}]})",
       "object \"A\": field \"colour\": unknown key"},
      {R"({"objects": [{"name": "A", "layer": "Sky"}]})", "unknown layer \"Sky\""},
      {R"({"objects": [{"template": "Missing/Thing"}]})",
       "template \"Missing/Thing\": Missing/Thing: no such asset file"},
      {R"({"objects": [{"name": "A", "position": [1, 2]}]})",
       "field \"position\": expected a list of 3 numbers"},
      {"{\"objects\": [ {\"name\": \"A\",, } ]}",
       "Scenes/S: object \"A\": parse error at line 1, column 28: syntax error"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Clicker", "onClick": [{"target": {"ref": "A", "component": "Clicker"}, "operation": "Fly"}]}]}]})",
       "type \"Clicker\" has no operation \"Fly\""},
  };
  // A new world per case starts with an empty scene, so a root count of 0 after the failure shows
  // that no half-built object was left behind.
  for (const Case& c : cases) {
    Write("Scenes/S", c.text);
    eng::World world({root.string(), 1});
    // Sets the list directly, as scene name and asset path, so no scene list file is needed. The
    // single entry has index 0, which LoadSceneNow takes below.
    world.SetSceneList({{"S", "Scenes/S"}});
    eng::LogCapture log;
    EXPECT_FALSE(world.LoadSceneNow(0)) << c.text;
    EXPECT_TRUE(log.Contains(c.message, eng::LogLevel::Error)) << c.text << "\n" << log.Text();
    EXPECT_EQ(world.activeScene().rootCount(), 0);
  }
}

// A value of the wrong shape names what the field holds (a vector, a rotation, a colour) and
// the value it got, after the file, object and field.
TEST_F(ScratchAssets, ABadValueNamesTheKindOfItsField) {
  const std::string vector3 = "expected a list of 3 numbers (a vector), got ";
  const std::string rotation = "expected a list of 3 numbers (a rotation in degrees), got ";
  const std::string colour =
      "expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" or a list of 3 or 4 numbers), got ";
  struct Case {
    std::string object;   // the members of object "A" after its name
    std::string message;  // after "Scenes/S: object \"A\": "
  };
  // The end of the message depends on how the value is wrong. A list of the right length with a
  // bad element gives the zero-based place, so "a" in [1, "a", 3] is "text at [1]", while a list
  // of the wrong length is described by its size. "#12345z" has the right length for a colour but
  // z is no hex digit, so it is reported as text.
  const Case cases[] = {
      {R"("position": "up")", R"(field "position": )" + vector3 + R"(text "up")"},
      {R"("position": [1, "a", 3])", R"(field "position": )" + vector3 + "text at [1]"},
      {R"("scale": true)", R"(field "scale": )" + vector3 + "a flag"},
      {R"("rotation": "left")", R"(field "rotation": )" + rotation + R"(text "left")"},
      {R"("components": [{"type": "Aim", "turn": "north"}])",
       R"(field "Aim.turn": )" + rotation + R"(text "north")"},
      {R"("components": [{"type": "BoxCollider", "center": "middle"}])",
       R"(field "BoxCollider.center": )" + vector3 + R"(text "middle")"},
      {R"("components": [{"type": "CanvasScaler", "referenceResolution": "1080x1920"}])",
       R"(field "CanvasScaler.referenceResolution": expected a list of 2 numbers (a vector), got text "1080x1920")"},
      {R"("components": [{"type": "ParticleSystem", "startColor": "reddish"}])",
       R"(field "ParticleSystem.startColor": )" + colour + R"(text "reddish")"},
      {R"("components": [{"type": "ParticleSystem", "startColor": "#12345z"}])",
       R"(field "ParticleSystem.startColor": )" + colour + R"(text "#12345z")"},
      {R"("components": [{"type": "ParticleSystem", "startColor": [1, 0]}])",
       R"(field "ParticleSystem.startColor": )" + colour + "a list of 2 values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    // Completes the fragment to a whole scene: "scale": true becomes {"objects": [{"name": "A",
    // "scale": true}]}.
    Write("Scenes/S", R"({"objects": [{"name": "A", )" + c.object + "}]}");
    eng::World world({root.string(), 1});
    world.SetSceneList({{"S", "Scenes/S"}});
    eng::LogCapture log;
    EXPECT_FALSE(world.LoadSceneNow(0));
    EXPECT_TRUE(log.Contains("Scenes/S: object \"A\": " + c.message, eng::LogLevel::Error))
        << log.Text();
  }
  // Colours in text still load, and so do vectors as lists.
  Write(
      "Scenes/S",
      R"({"objects": [{"name": "A", "position": [1, 2, 3], "components": [{"type": "ParticleSystem", "startColor": "#ff000080"}]}]})");
  eng::World world({root.string(), 1});
  world.SetSceneList({{"S", "Scenes/S"}});
  EXPECT_TRUE(world.LoadSceneNow(0));
}

// Nested objects, each the only child of the one before.
std::string NestedScene(int depth) {
  // The first loop opens an object and its children list per level, the second closes them in
  // reverse. Depth 2 gives {"objects": [{"name": "n", "children": [{"name": "n", "children":
  // []}]}]}. A level of objects thus costs two levels of JSON, on top of the two for the outer
  // object and list.
  std::string text = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "]}";
}

// Values the JSON library or the field cannot hold, and nesting past the limits, are load
// errors like any other: never an exception out of the loader, never a crash.
TEST_F(ScratchAssets, OverflowsHugeValuesAndDeepNestingAreClearErrors) {
  struct Case {
    std::string text;
    const char* message;
  };
  // Three limits are told apart: 1e400 is too big for a double, 1e300 and 1e39 fit a double but
  // not a float, and 2147483647 fits the field but not its allowed range. 4294967297 is 2^32 + 1:
  // cut to 32 bits it would become 1 and pass the range check, so the fit must be tested before
  // narrowing. NestedScene(65) is 132 JSON levels, under the parser's 256, so the object limit
  // answers. In the last case object 0 is closed at column 73 and the text ends, hence objects[1]
  // and column 74.
  const Case cases[] = {
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "speed": 1e400}]}]}]})",
       "Scenes/S: object \"A/B\": field \"Probe.speed\": number overflow parsing '1e400'"},
      {R"({"objects": [{"name": "A", "position": [0, -1e400, 0]}]})",
       "Scenes/S: object \"A\": field \"position[1]\": number overflow"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1e300}]}]})",
       "object \"A\": field \"Probe.speed\": 1e+300 does not fit the field"},
      {R"({"objects": [{"name": "P", "components": [{"type": "ParticleSystem", "burstCount": 2147483647}]}]})",
       "object \"P\": field \"ParticleSystem.burstCount\": 2147483647 is out of range (0 to "
       "10000)"},
      {R"({"objects": [{"name": "P", "components": [{"type": "ParticleSystem", "burstCount": 4294967297}]}]})",
       "field \"ParticleSystem.burstCount\": 4294967297 does not fit the field"},
      {R"({"objects": [{"name": "P", "components": [{"type": "ParticleSystem", "burstCount": -1}]}]})",
       "field \"ParticleSystem.burstCount\": -1 is out of range"},
      {R"({"objects": [{"name": "P", "components": [{"type": "ParticleSystem", "lifetime": 1e9}]}]})",
       "field \"ParticleSystem.lifetime\": 1000000000.0 is out of range (0 to 600)"},
      {R"({"objects": [{"name": "A", "scale": [1, 1e39, 1]}]})",
       "object \"A\": field \"scale\": 1e+39 does not fit the field"},
      {NestedScene(65), "objects nested deeper than 64 levels"},
      // About 1 MB of text: refused while parsing, before anything is built.
      {NestedScene(40000), "nested deeper than 256 levels"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1}]})",
       "Scenes/S: field \"objects[1]\": parse error at line 1, column 74: syntax error"},
  };
  for (const Case& c : cases) {
    // Trace and log are shortened because the deepest case is over a megabyte of text.
    SCOPED_TRACE(c.text.substr(0, 200));
    Write("Scenes/S", c.text);
    eng::World world({root.string(), 1});
    world.SetSceneList({{"S", "Scenes/S"}});
    eng::LogCapture log;
    EXPECT_FALSE(world.LoadSceneNow(0));
    EXPECT_TRUE(log.Contains(c.message, eng::LogLevel::Error)) << log.Text().substr(0, 2000);
    EXPECT_EQ(world.activeScene().rootCount(), 0);
  }
  // The deepest nesting allowed loads.
  Write("Scenes/S", NestedScene(64));
  // 64 objects make 130 JSON levels, so this sits exactly on the object limit and well inside the
  // parser's.
  eng::World world({root.string(), 1});
  world.SetSceneList({{"S", "Scenes/S"}});
  EXPECT_TRUE(world.LoadSceneNow(0));
}

// The same for templates, data assets and the scene list, which are read by the same reader.
TEST_F(ScratchAssets, OverflowInATemplateADataAssetOrTheSceneListFailsThatLoad) {
  Write("Templates/T", R"({"name": "T", "components": [{"type": "Probe", "speed": 1e400}]})");
  Write("Data/D", R"({"type": "Tuning", "lives": 1e400})");
  // The bad number stands under a key the test invents, and the expected error is still the
  // overflow, with the entry named by its "name" as scene objects are.
  Write("scenes", R"({"scenes": [{"name": "S", "file": "Scenes/S", "extra": 1e400}]})");
  Write("Scenes/S", R"({"objects": [{"template": "Templates/T"}]})");
  eng::World world({root.string(), 1});
  // The asset calls hand their error back in this string, while the scene calls further down
  // report to the log. That is why the capture starts only after the first two loads.
  std::string error;
  EXPECT_EQ(world.assets().LoadTemplate("Templates/T", error), nullptr);
  EXPECT_EQ(error,
            "Templates/T: object \"T\": field \"Probe.speed\": number overflow parsing '1e400'");
  EXPECT_EQ(world.assets().LoadData("Data/D", nullptr, error), nullptr);
  EXPECT_EQ(error, "Data/D: field \"Tuning.lives\": number overflow parsing '1e400'");
  eng::LogCapture log;
  EXPECT_FALSE(world.LoadSceneList("scenes"));
  EXPECT_TRUE(
      log.Contains("scenes: object \"S\": field \"extra\": number overflow", eng::LogLevel::Error))
      << log.Text();
  // The list file was just refused, so the scene is listed by hand to reach the template through
  // it.
  world.SetSceneList({{"S", "Scenes/S"}});
  // The errors nest: the scene's path and the template it asked for come first, then the
  // template's own message with its path and object.
  EXPECT_FALSE(world.LoadSceneNow(0));
  EXPECT_TRUE(log.Contains("Scenes/S: template \"Templates/T\": Templates/T: object \"T\"",
                           eng::LogLevel::Error));
}

// Templates that use templates, each file small: the chain is cut at a fixed depth, and a
// chain within it loads.
TEST_F(ScratchAssets, ChainsOfTemplatesInsideTemplatesHaveADepthLimit) {
  // With the limit of 32 this is 33 files, T/0 to T/32, where each uses the next and T/32 uses
  // none. Starting at T/0 the chain is 33 templates long, one too many; starting at T/1 it is 32
  // and just fits.
  const int tooDeep = eng::AssetStore::kMaxTemplateNesting + 1;
  for (int i = 0; i < tooDeep; ++i)
    Write("T/" + std::to_string(i),
          i + 1 < tooDeep
              ? R"({"name": "t", "children": [{"template": "T/)" + std::to_string(i + 1) + R"("}]})"
              : std::string(R"({"name": "last"})"));
  {
    eng::World world({root.string(), 1});
    std::string error;
    EXPECT_EQ(world.assets().LoadTemplate("T/0", error), nullptr);
    EXPECT_NE(error.find("templates used inside templates deeper than 32 levels"),
              std::string::npos)
        << error.substr(0, 500);
  }
  // A second world, so that nothing read during the refused load can help this one succeed.
  eng::World world({root.string(), 1});
  std::string error;
  EXPECT_NE(world.assets().LoadTemplate("T/1", error), nullptr) << error.substr(0, 500);
}

// A scene that cannot be built while the game runs (a switch, a background load) leaves the
// current scene in place and running.
TEST_F(ScratchAssets, ABrokenSceneMidGameKeepsTheCurrentScene) {
  Write("Scenes/Good", R"({"objects": [{"name": "Here", "components": [{"type": "Probe"}]}]})");
  Write("Scenes/Overflow", R"({"objects": [{"name": "X", "position": [1e400, 0, 0]}]})");
  // The text stops in the middle of a list, as a half-written file would, so this scene fails as a
  // syntax error where Overflow fails on a value.
  Write("Scenes/Cut", R"({"objects": [{"name": "X", "position": [1, 0)");
  eng::World world({root.string(), 1});
  world.SetSceneList(
      {{"Good", "Scenes/Good"}, {"Overflow", "Scenes/Overflow"}, {"Cut", "Scenes/Cut"}});
  ASSERT_TRUE(world.LoadSceneNow(0));
  for (const char* broken : {"Overflow", "Cut"}) {
    SCOPED_TRACE(broken);
    eng::LogCapture log;
    // True means that the name is in the scene list and the request was taken. It says nothing
    // about the file, whose error comes once the frames run.
    ASSERT_TRUE(world.LoadScene(broken));
    world.RunFrames(2);
    EXPECT_EQ(world.activeScene().name(), "Good");
    const auto op = world.LoadSceneAsync(broken);
    ASSERT_NE(op, nullptr);
    world.RunFrames(3);
    EXPECT_TRUE(op->isDone);
    // A failed load also ends as done, so code waiting on isDone has to look at failed before it
    // counts on the new scene.
    EXPECT_TRUE(op->failed);
    EXPECT_EQ(world.activeScene().name(), "Good");
    ASSERT_NE(world.Find("Here"), nullptr);
    EXPECT_TRUE(log.Contains(std::string("Scenes/") + broken + ": ", eng::LogLevel::Error))
        << log.Text();
  }
}

TEST_F(ScratchAssets, CommentsDataAssetsAndFolderListing) {
  Write("Data/B", R"(// tuning
    {"type": "Tuning", "lives": 5, "steps": [0.5, 1], "offset": [1, 2, 3]})");
  // Names just its type, so it counts as a Tuning with default values. Data/Other below has no
  // type: it is listed like any file but LoadAll passes over it, which leaves 2 of the 3.
  Write("Data/Sub/A", R"({"type": "Tuning"})");
  Write("Data/Other", R"({"name": "NotData"})");
  eng::World world({root.string(), 1});
  EXPECT_THAT(world.assets().List("Data"),
              ::testing::ElementsAre("Data/B", "Data/Other", "Data/Sub/A"));
  // The results follow the order of the listing, so index 0 is Data/B and the asset from the
  // subfolder comes after it.
  auto all = world.assets().LoadAll<Tuning>("Data");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->lives, 5);
  EXPECT_THAT(all[0]->steps, ::testing::ElementsAre(0.5f, 1.0f));
  EXPECT_EQ(all[0]->offset, eng::Vec3(1, 2, 3));
  EXPECT_EQ(all[0]->name(), "B");
  // The same pointer comes back, so callers share one object, and a change made through one
  // pointer shows through the other.
  EXPECT_EQ(world.assets().Load<Tuning>("Data/B"), all[0]);  // loaded once
}

TEST_F(ScratchAssets, ResourcePathsNeverLeaveTheAssetsFolder) {
  // The file really exists next to the root. Without it "../outside" could fail simply because
  // nothing is there, and the test would prove nothing about the path check.
  std::ofstream(root.parent_path() / "outside.json") << "{}";
  eng::World world({root.string(), 1});
  // The form of the path decides, not just where it ends: "./x" would stay inside the folder and
  // is refused too, as are the empty path and a backslash. "a/../../outside" goes down one and up
  // two, so it lands beside the root.
  for (const char* bad : {"../outside", "/etc/passwd", "a/../../outside", "", "a\\b", "./x"})
    EXPECT_FALSE(world.assets().Resolve(bad)) << bad;
  EXPECT_TRUE(world.assets().List("..").empty());
  // The fixture's destructor clears the root alone, and this file lies beside it.
  std::filesystem::remove(root.parent_path() / "outside.json");
}
