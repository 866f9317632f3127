/*
 * Keeps the score of a level and leads it from the last kill to the completion panel. Bullets
 * register their shots and hold a ShotContact while they pass a contact on, so that EnemyCount can
 * tell which shot a kill belongs to. When the enemy count reaches zero, a routine counts the hit
 * rate up, derives and records the stars, and schedules levelcompleted by name. Shots are numbered
 * from 1 while the per-shot vectors start at 0, hence the `shot - 1` throughout.
 */
#include "gameplay/ingamemanager.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/routines/delayed_calls.h"
#include "gameplay/blackobstacles.h"
#include "gameplay/enemy.h"
#include "gameplay/hazards.h"
#include "gameplay/soundmanager.h"
#include "ui/advert_port.h"
#include "ui/currency.h"
#include "ui/level_progress.h"
#include "ui/scenario_mgr.h"

namespace gameplay {

ENGINE_REGISTER(Ingamemanager)

void Ingamemanager::Reflect(eng::TypeBuilder<Ingamemanager>& t) {
  t.Field("levelnumber", &Ingamemanager::levelnumber)
      .Field("numberofenemies", &Ingamemanager::numberofenemies)
      .Field("numberofcoins", &Ingamemanager::numberofcoins)
      .Field("coinImage", &Ingamemanager::coinImage)
      .Field("Coin3d", &Ingamemanager::Coin3d)
      .Field("Completesmiles", &Ingamemanager::Completesmiles)
      .Field("levelcompletesmile", &Ingamemanager::levelcompletesmile)
      .Field("lvlcompletetext", &Ingamemanager::lvlcompletetext)
      .Field("levelcompletepanel", &Ingamemanager::levelcompletepanel)
      .Field("levelcomleteparticle", &Ingamemanager::levelcomleteparticle)
      .Field("Bloodparticle", &Ingamemanager::Bloodparticle)
      .Field("Bombparticle", &Ingamemanager::Bombparticle)
      .Field("hand", &Ingamemanager::hand)
      .Field("Accuracy", &Ingamemanager::Accuracy)
      .Field("CompleteTextAwesome", &Ingamemanager::CompleteTextAwesome)
      .Field("accuracypercentage", &Ingamemanager::accuracypercentage)
      .Field("totalenemes", &Ingamemanager::totalenemes)
      .Field("i", &Ingamemanager::i)
      .Method("TotalEnemyInAlevle", &Ingamemanager::TotalEnemyInAlevle)
      .Method("EnemyCount", &Ingamemanager::EnemyCount)
      .Method("accuracytextenable", &Ingamemanager::accuracytextenable)
      .Method("levelcompleted", &Ingamemanager::levelcompleted)
      .Method("onnextbuttonpress", &Ingamemanager::onnextbuttonpress)
      .Method("onretrybuttonpress", &Ingamemanager::onretrybuttonpress)
      .Method("onskipbuttonpress", &Ingamemanager::onskipbuttonpress)
      .Method("rewardsuccess", &Ingamemanager::rewardsuccess);
  // Registers the count-up routine under the same name that accuracytextenable passes when it
  // starts it.
  eng::RoutineOperation(t, "accuaracyincrease", &Ingamemanager::accuaracyincrease);
}

Ingamemanager::Ingamemanager()
    : CompleteTextAwesome{"棒极了！", "史诗般的！", "不可思议的！",
                          "太好了！", "非凡的！",   "太棒了"},
      accuracypercentage{"100", "102", "80", "99", "60", "93"} {}

namespace {

void SetLabel(eng::ui::Text* label, const std::string& text) {
  if (label) label->SetText(text);
}

/// The text of a label object (on the object itself or below it).
eng::ui::Text* TextOf(eng::GameObject* o) {
  return o ? o->GetComponentInChildren<eng::ui::Text>(true) : nullptr;
}

// Returns null for an empty list, which Rating takes as "stars only". The pointer refers into
// `list`, so it is good only while that list is unchanged.
const std::string* Draw(eng::World& world, const std::vector<std::string>& list) {
  if (list.empty()) return nullptr;
  return &list[static_cast<size_t>(world.random().Range(0, static_cast<int>(list.size())))];
}

/// The stars, then the rating text drawn from `texts` (the stars alone without texts).
std::string Rating(eng::World& world, int stars, const std::vector<std::string>& texts) {
  std::string line = ui::StarsText(stars);
  if (const std::string* text = Draw(world, texts)) line += " " + *text;
  return line;
}

/// Whether a bullet touching `o` may set off a chain: a black or orange obstacle or a bomb, or
/// an enemy's body or head (a hit there arms every black obstacle).
bool MaySetOffChain(const eng::GameObject& o) {
  if (o.GetComponent<BlackObstacles>() || o.GetComponent<OrangeObstacles>() ||
      o.GetComponent<DangerBomb>())
    return true;
  return (o.CompareTag("Body") && o.GetComponent<Enemy>()) ||
         (o.CompareTag("Head") && o.GetComponent<Head>());
}

/// The first level scene; scenes before it (start-up, menu) keep no stars.
constexpr int kFirstLevelScene = static_cast<int>(ui::ScenarioEnum::Scene);

}  // namespace

// A null level or a shot number outside 1 to `shotsFired` leaves `level_` null, which turns both
// constructor and destructor into no-ops. The bounds check also protects the index into
// `shotChain_` below.
Ingamemanager::ShotContact::ShotContact(Ingamemanager* level, int shot,
                                        const eng::GameObject* touched)
    : level_(level && shot >= 1 && shot <= level->shotsFired ? level : nullptr) {
  if (!level_) return;
  // The contact in progress is remembered and put back by the destructor, so contacts may nest: if
  // shot 3 is handed on during shot 2's contact, later kills in the outer scope count for shot 2
  // again.
  previous_ = level_->contactShot_;
  level_->contactShot_ = shot;
  // The mark is set on construction, before the bullet hands the contact on, so a chain kill
  // reported later already finds its shot. It is never cleared again.
  if (touched && MaySetOffChain(*touched)) level_->shotChain_[static_cast<size_t>(shot - 1)] = 1;
}

Ingamemanager::ShotContact::~ShotContact() {
  if (level_) level_->contactShot_ = previous_;
}

int Ingamemanager::ShotFired() {
  ++shotsFired;
  // Both vectors grow together with the counter; the entries of earlier shots keep their values
  // and the new one starts at 0.
  shotHit_.resize(static_cast<size_t>(shotsFired), 0);
  shotChain_.resize(static_cast<size_t>(shotsFired), 0);
  return shotsFired;
}

int Ingamemanager::HitRate(int shots, int hits) {
  if (shots <= 0) return 100;
  hits = std::clamp(hits, 0, shots);
  // Adding half the divisor before the integer division rounds half up: 1 hit in 8 shots is (200 +
  // 8) / 16 = 13, and 2 in 3 is (400 + 3) / 6 = 67. The long long constants keep the product from
  // overflowing an int.
  return static_cast<int>((200LL * hits + shots) / (2LL * shots));
}

void Ingamemanager::CreditShot(int shot) {
  if (shot < 1 || shot > static_cast<int>(shotHit_.size())) return;
  uint8_t& hit = shotHit_[static_cast<size_t>(shot - 1)];
  // One bullet may kill several enemies, yet its shot counts as a hit once, which keeps `shotsHit`
  // from passing `shotsFired`.
  if (hit) return;
  hit = 1;
  ++shotsHit;
}

void Ingamemanager::Awake() {
  SetLabel(levelnumber.get(), "关卡 " + world().activeScene().name());
  ShowCoins(::ui::CurrencyMgr::GetCurrency(::ui::CurrencyType::Coin));  // the menu's total
  if (hand) hand->SetActive(false);
  TotalEnemyInAlevle();
}

void Ingamemanager::Update() {
  eng::Input* input = world().service<eng::Input>();
  // The test on `activeInHierarchy` limits the call to presses made while the hand is really
  // showing.
  if (input && input->pointerDownThisFrame() && hand && hand->activeInHierarchy())
    hand->SetActive(false);
}

void Ingamemanager::TotalEnemyInAlevle() {
  totalenemes = static_cast<int32_t>(world().FindObjectsOfType<Enemy>().size());
  SetLabel(numberofenemies.get(), std::to_string(totalenemes));
}

void Ingamemanager::EnemyCount() {
  // A contact in progress means that a bullet is causing this kill right now, so its shot gets the
  // credit directly.
  if (contactShot_ > 0) {
    CreditShot(contactShot_);
  } else {
    // A chain kill: it counts for the latest shot that may have set one off.
    for (int shot = static_cast<int>(shotChain_.size()); shot >= 1; --shot)
      if (shotChain_[static_cast<size_t>(shot - 1)]) {
        CreditShot(shot);
        break;
      }
  }
  // Crediting comes before this point so that the last kill is already part of the hit rate when
  // the count-up starts. Only the step from 1 to 0 starts it; later reports go negative and
  // return, so the completion cannot run twice from here.
  --totalenemes;
  if (totalenemes < 0) return;
  SetLabel(numberofenemies.get(), std::to_string(totalenemes));
  if (totalenemes == 0) accuracytextenable();
}

void Ingamemanager::accuracytextenable() {
  if (Accuracy) Accuracy->SetActive(true);
  eng::StartRoutine(this, accuaracyincrease(), "accuaracyincrease");
}

eng::Routine Ingamemanager::accuaracyincrease() {
  // The target is fixed once, when the routine first runs, so the number counted up to and the
  // stars given always agree.
  const int target = HitRate(shotsFired, shotsHit);
  // A value set by the scene, or left from before, is brought into range so that the count-up can
  // only rise to the target.
  i = std::clamp(i, 0, target);
  // The body runs at least once, so a rate of 0 still writes "0%" to the label. Each pass takes a
  // frame or more, so at 60 frames a second a rate of 67 from 0 takes a little over a second.
  do {
    co_await eng::WaitSeconds(kCountStep);
    if (i < target) ++i;
    SetLabel(TextOf(Accuracy ? Accuracy->GetChild(1) : nullptr), std::to_string(i) + "%");
  } while (i < target);
  stars = ui::StarsForHitRate(target);
  if (eng::GameObject* rating = Accuracy ? Accuracy->GetChild(2) : nullptr) {
    rating->SetActive(true);
    SetLabel(TextOf(rating), Rating(world(), stars, CompleteTextAwesome));
  }
  // The stars are recorded before the completion panel opens, so leaving the level during the
  // delay does not lose them.
  if (const int scene = world().activeScene().buildIndex(); scene >= kFirstLevelScene)
    ui::RecordStars(world().service<eng::Prefs>(), scene, stars);
  // The string must match the method name registered in Reflect, as the call is made by name.
  eng::CallLater(this, "levelcompleted", kCompletionDelay);
}

void Ingamemanager::levelcompleted() {
  if (Accuracy) Accuracy->SetActive(false);
  if (levelcompletepanel) levelcompletepanel->SetActive(true);
  // A copy is played at the template's pose, leaving the template itself untouched.
  if (eng::ParticleSystem* tmpl = levelcomleteparticle.get()) {
    eng::GameObject* copy = world().Instantiate(tmpl->gameObject(), tmpl->transform().position(),
                                                tmpl->transform().rotation());
    if (auto* ps = copy ? copy->GetComponent<eng::ParticleSystem>() : nullptr) ps->Play();
  }
  if (eng::ui::Image* smile = levelcompletesmile.get(); smile && !Completesmiles.empty())
    smile->sprite = Completesmiles[static_cast<size_t>(
        world().random().Range(0, static_cast<int>(Completesmiles.size())))];
  // The stars are those of the accuracy panel, but the text is drawn afresh, so the two panels may
  // show different words.
  SetLabel(lvlcompletetext.get(), Rating(world(), stars, CompleteTextAwesome));
  soundmanager::PlayClip(&soundmanager::levelcomplete);
  // The advertising side counts cleared levels by the number the player sees (scene 2 is 1).
  const int scene = world().activeScene().buildIndex();
  // Scenes before the first level report nothing, so the number passed on is at least 1.
  if (ui::AdvertPort* ads = world().service<ui::AdvertPort>(); ads && scene >= kFirstLevelScene)
    ads->LevelCleared(scene - kFirstLevelScene + 1);
}

void Ingamemanager::ShowCoins(int total) {
  SetLabel(numberofcoins.get(), std::to_string(total));
}

eng::GameObject* Ingamemanager::CoinIcon() const {
  eng::ui::Image* icon = coinImage.get();
  return icon ? icon->gameObject() : nullptr;
}

}  // namespace gameplay
