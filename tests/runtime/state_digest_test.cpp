// The state digest: equal for equal states, and moved by each thing it covers.

#include "runtime/state_digest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "runtime/recipe.h"

namespace {

/// A World with an in-memory store, physics and two bodies, one under a parent.
struct Game {
  eng::World world;
  eng::GameObject* crate = nullptr;
  eng::GameObject* head = nullptr;
  eng::Prefs* prefs = nullptr;

  Game() {
    runtime::Recipe recipe;
    recipe.services = runtime::ServiceSet::None();
    recipe.services.prefs = recipe.services.physics = true;
    recipe.memoryPrefs = true;
    // EXPECT and not ASSERT, because the ASSERT macros return from the function and do not compile
    // in a constructor.
    EXPECT_TRUE(runtime::Install(world, recipe));
    prefs = world.service<eng::Prefs>();
    crate = world.CreateObject("Crate");
    crate->AddComponent<eng::Rigidbody>();
    crate->transform().SetPosition({1.0f, 2.0f, 3.0f});
    eng::GameObject* enemy = world.CreateObject("Enemy");
    head = world.CreateObject("Head", enemy);
    head->AddComponent<eng::Rigidbody>();
    head->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    prefs->SetInt("level", 3);
    prefs->SetFloat("AimSensitivity", 1.25f);
    prefs->SetString("behavior_data", "{\"L1\":1}");
    prefs->SetString("user_uuid", "ABCDEFGHIJKLMNOP");
  }
  std::string Digest() { return runtime::StateDigest(world); }
};

TEST(StateDigest, EqualStatesGiveEqualDigestsOfSixteenHexDigits) {
  Game a, b;
  const std::string digest = a.Digest();
  // The two worlds are built separately, so equality also shows that nothing particular to one
  // instance, such as an object's address, gets into the digest.
  EXPECT_EQ(digest, b.Digest());
  EXPECT_EQ(digest.size(), 16u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
  // Both bodies are covered, by path.
  const std::string text = runtime::StateDigestText(a.world);
  // Positions appear in the text as whole ten-thousandths, so 1.0 reads 10000.
  EXPECT_NE(text.find("body Crate 10000 20000 30000 "), std::string::npos) << text;
  EXPECT_NE(text.find("body Enemy/Head "), std::string::npos) << text;
}

TEST(StateDigest, EachCoveredPartOfTheStateMovesIt) {
  struct Case {
    const char* what;
    std::function<void(Game&)> change;
  };
  // nextafter moves 1.25 by one representable step, about 1.2e-7, so float preferences must count
  // exactly, unlike positions. The type case keeps the key and the number 3, and the added
  // preference holds 0, so types and keys must count as well as values.
  const Case cases[] = {
      {"a body moved by a millimetre",
       [](Game& g) {
         g.crate->transform().SetPosition({1.001f, 2.0f, 3.0f});
       }},
      {"a body under a parent turned",
       [](Game& g) {
         g.head->transform().SetEulerAngles({0.0f, 91.0f, 0.0f});
       }},
      {"an int preference", [](Game& g) { g.prefs->SetInt("level", 4); }},
      {"a float preference by one step",
       [](Game& g) { g.prefs->SetFloat("AimSensitivity", std::nextafter(1.25f, 2.0f)); }},
      {"a text preference", [](Game& g) { g.prefs->SetString("behavior_data", "{\"L1\":2}"); }},
      {"the type of a preference", [](Game& g) { g.prefs->SetFloat("level", 3.0f); }},
      {"a preference more", [](Game& g) { g.prefs->SetInt("numberofcoinscollected", 0); }},
      {"a frame more", [](Game& g) { g.world.Frame(1.0 / 60.0); }},
  };
  const std::string unchanged = Game().Digest();
  for (const Case& c : cases) {
    // A fresh Game for each case keeps the changes from adding up, so a difference belongs to that
    // one change.
    Game g;
    c.change(g);
    EXPECT_NE(g.Digest(), unchanged) << c.what;
  }
}

TEST(StateDigest, TheInstallationIdCountsByItsLengthAndSignedZerosAreEqual) {
  const std::string unchanged = Game().Digest();
  Game other;
  // Another id of the same 16 characters must leave the digest alone; the 5 characters of the
  // later one must not.
  other.prefs->SetString("user_uuid", "QRSTUVWXYZ012345");
  // 3.00001 is 30000.1 ten-thousandths, which still counts as 30000.
  other.crate->transform().SetPosition({1.0f, 2.0f, 3.00001f});  // a hundredth of a millimetre
  EXPECT_EQ(other.Digest(), unchanged);
  other.prefs->SetString("user_uuid", "SHORT");
  EXPECT_NE(other.Digest(), unchanged);

  // 0.0 and -0.0 compare equal but differ in the sign bit and in print, so a digest of raw bits or
  // of plainly printed floats would tell them apart.
  Game plus, minus;
  plus.crate->transform().SetPosition({0.0f, 0.0f, 0.0f});
  minus.crate->transform().SetPosition({-0.0f, -0.0f, -0.0f});
  EXPECT_EQ(plus.Digest(), minus.Digest());
}

TEST(StateDigest, Fnv1aOfKnownTexts) {
  EXPECT_EQ(runtime::Fnv1aHex(""), "cbf29ce484222325");
  // FNV-1a xors the byte in before it multiplies by the prime; the reverse order, FNV-1, gives
  // another value here.
  EXPECT_EQ(runtime::Fnv1aHex("a"), "af63dc4c8601ec8c");
}

}  // namespace
