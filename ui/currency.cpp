/*
 * Keeps the player's coins, power and diamonds, and drives the labels and buttons that show or top
 * them up. Amounts are read from the preferences once, then held in memory; SetCurrency is where a
 * change is stored, saved and announced through the currency's change event. Labels listen to that
 * event and redraw at once or by counting up. A shortage or a click on an add button leads to a
 * video dialog, whose reward comes back through AddResource and so reaches the labels the same
 * way.
 */
#include "ui/currency.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/routines/routines.h"
#include "ui/advert_port.h"
#include "ui/hud_mgr.h"

namespace ui {

namespace {

struct CurrencyInfo {
  const char* key;
  int defaultAmount;
  const char* name;
  int reward;
};

// The enum's integer value picks the row, so the rows must stay in enum order and the bound of 2
// must grow with the table. Any other value throws instead of reading past the end.
const CurrencyInfo& Info(CurrencyType type) {
  static const CurrencyInfo table[] = {
      {"CurrentCoinNum", 1000, "金币", 1000},
      {"CurrentPowerNum", 5, "体力", 1},
      {"CurrentDiamondNum", 100, "钻石", 100},
  };
  const int i = static_cast<int>(type);
  if (i < 0 || i > 2) throw std::invalid_argument("no currency of type " + std::to_string(i));
  return table[i];
}

constexpr CurrencyType kAll[] = {CurrencyType::Coin, CurrencyType::Power, CurrencyType::Diamond};

// Initialising this constant is what registers the enum names; its value is not read. The && runs
// the second registration only if the first returns true.
[[maybe_unused]] const bool kEnumNames =
    eng::RegisterEnum<CurrencyType>("CurrencyType", {{"Coin", CurrencyType::Coin},
                                                     {"Power", CurrencyType::Power},
                                                     {"Diamond", CurrencyType::Diamond}}) &&
    eng::RegisterEnum<TextUpdateType>("TextUpdateType", {{"Instant", TextUpdateType::Instant},
                                                         {"Gradual", TextUpdateType::Gradual}});

}  // namespace

const char* CurrencyKey(CurrencyType type) {
  return Info(type).key;
}
int CurrencyDefault(CurrencyType type) {
  return Info(type).defaultAmount;
}
const char* CurrencyName(CurrencyType type) {
  return Info(type).name;
}
int CurrencyRewardAmount(CurrencyType type) {
  return Info(type).reward;
}

// CurrencyMgr -----------------------------------------------------------------------------------

struct CurrencyMgr::Amounts {
  std::map<CurrencyType, int> currencyDict;
};

// An empty map means not loaded yet. The first call fills in every currency, taking the default
// where no preference is stored or no Prefs service exists; later calls skip the preferences, so a
// value written there directly goes unnoticed.
CurrencyMgr::Amounts& CurrencyMgr::Held() {
  static fw::PerWorld<Amounts> amounts;
  Amounts& held = *amounts;
  if (held.currencyDict.empty()) {
    eng::World* world = eng::World::Current();
    const eng::Prefs* prefs = world ? world->service<eng::Prefs>() : nullptr;
    for (CurrencyType t : kAll)
      held.currencyDict[t] =
          prefs ? prefs->GetInt(CurrencyKey(t), CurrencyDefault(t)) : CurrencyDefault(t);
  }
  return held;
}

fw::ActionList<>& CurrencyMgr::ChangeEvent(CurrencyType type) {
  switch (type) {
    case CurrencyType::Coin:
      return *OnCoinChange;
    case CurrencyType::Power:
      return *OnPowerChange;
    case CurrencyType::Diamond:
      return *OnDiamondChange;
  }
  throw std::invalid_argument("no currency of type " + std::to_string(static_cast<int>(type)));
}

int CurrencyMgr::GetCurrency(CurrencyType type) {
  const auto& dict = Held().currencyDict;
  auto it = dict.find(type);
  return it == dict.end() ? 0 : it->second;
}

// An unchanged value returns early, with no save and no event. Otherwise the new amount is stored
// before the event fires, because listeners such as CurrencyText::RefreshUI read it back through
// GetCurrency.
void CurrencyMgr::SetCurrency(CurrencyType type, int value) {
  Amounts& held = Held();
  auto it = held.currencyDict.find(type);
  if (it != held.currencyDict.end() && it->second == value) return;
  held.currencyDict[type] = value;
  if (eng::World* world = eng::World::Current())
    if (eng::Prefs* prefs = world->service<eng::Prefs>()) prefs->SetInt(CurrencyKey(type), value);
  ChangeEvent(type).Invoke();
}

void CurrencyMgr::AddResource(CurrencyType _type, int _amount) {
  SetCurrency(_type, GetCurrency(_type) + _amount);
}

// Takes the whole price or nothing: with 5 held, a price of 1 leaves 4 and returns true, while a
// price of 6 leaves 5 and returns false. Offering the video still returns false, since the reward
// comes later, so the caller has to try again.
bool CurrencyMgr::TryConsumeResourceHasTip(CurrencyType _type, int _consumeNum, bool _hasTip) {
  const std::string name = CurrencyName(_type);
  const int held = GetCurrency(_type);
  if (held >= _consumeNum) {
    SetCurrency(_type, held - _consumeNum);
    return true;
  }
  if (!_hasTip) return false;
  OfferVideo(_type, name + "不足", "是否前往观看广告添加" + name + "?", "观看广告");
  return false;
}

void CurrencyMgr::OfferVideo(CurrencyType type, const std::string& title,
                             const std::string& content, const std::string& confirmText) {
  HUDMessage message(title, content);
  message.BtnShow = true;
  if (!confirmText.empty()) message.ConfirmText = confirmText;
  message.confirmVideo = true;
  // Runs when the player confirms, after this function may have returned, so it captures the type
  // by value and looks up the World and advert port at that moment. Without a port, confirming
  // grants nothing.
  message.ConfirmAction = [type] {
    eng::World* world = eng::World::Current();
    AdvertPort* ads = world ? world->service<AdvertPort>() : nullptr;
    if (!ads) return;
    ads->ShowReward(fw::EventAction<>::Bind(
        nullptr, [type] { AddResource(type, CurrencyRewardAmount(type)); }));
  };
  HUDMgr::ShowHUD(message);
}

// CurrencyText ----------------------------------------------------------------------------------

ENGINE_REGISTER(CurrencyText)

void CurrencyText::Reflect(eng::TypeBuilder<CurrencyText>& t) {
  // Files name the currency "currency": "type" names the component itself.
  t.Field("text", &CurrencyText::text)
      .Field("currency", &CurrencyText::type)
      .Field("updateType", &CurrencyText::updateType)
      .Field("lastAmount", &CurrencyText::lastAmount)
      .Method("RefreshUI", &CurrencyText::RefreshUI);
}

void CurrencyText::Awake() {
  if (!text) text = GetComponent<eng::ui::Text>();
}

void CurrencyText::OnEnable() {
  RefreshUI();
}

// The handler is kept in a member so that OnDestroy can remove the same one. The subscription
// lasts while the component is disabled; OnEnable refreshes the label for changes that a gradual
// one skipped meanwhile.
void CurrencyText::Start() {
  handler_ = fw::EventAction<>(this, &CurrencyText::RefreshUI);
  CurrencyMgr::ChangeEvent(type).Add(handler_);
  subscribed_ = true;
}

// The flag covers a component destroyed before Start ran. The type must not change in between, as
// it selects the event to remove from.
void CurrencyText::OnDestroy() {
  if (subscribed_) CurrencyMgr::ChangeEvent(type).Remove(handler_);
}

void CurrencyText::RefreshUI() {
  eng::ui::Text* label = text.get();
  if (!label) return;
  if (updateType == TextUpdateType::Instant) {
    label->SetText(std::to_string(CurrencyMgr::GetCurrency(type)));
    return;
  }
  // A hidden label (the menu's during a level) counts up when it is shown again.
  if (!isActiveAndEnabled()) return;
  eng::StartRoutine(this, CountUp());
}

// Counts from lastAmount to the held amount in 100 equal whole steps, then sets the exact target
// to make up for rounding. From 0 to 250 the step is 2.5, rounded to 2, so the label climbs to 200
// and jumps to 250. A difference of 50 or less rounds to a step of 0, and the label waits, then
// jumps.
eng::Routine CurrencyText::CountUp() {
  int current = lastAmount;
  const int target = CurrencyMgr::GetCurrency(type);
  const float step = static_cast<float>(target - current) / 100.0f;
  // Halves go to the even neighbour (the default rounding mode).
  const int add = static_cast<int>(std::nearbyint(step));
  for (int i = 0; i < 100; ++i) {
    current += add;
    if (eng::ui::Text* label = text.get()) label->SetText(std::to_string(current));
    co_await eng::WaitSeconds(0.01);
  }
  current = target;
  if (eng::ui::Text* label = text.get()) label->SetText(std::to_string(current));
  // Stored only at the end, so a count that never gets here leaves the next one starting from the
  // old amount.
  lastAmount = current;
}

// CurrencyAddBtn --------------------------------------------------------------------------------

ENGINE_REGISTER(CurrencyAddBtn)

void CurrencyAddBtn::Reflect(eng::TypeBuilder<CurrencyAddBtn>& t) {
  t.Field("button", &CurrencyAddBtn::button)
      .Field("currency", &CurrencyAddBtn::type)
      .Method("OnClick", &CurrencyAddBtn::OnClick)
      .Method("RewardCoin", &CurrencyAddBtn::RewardCoin)
      .Method("RewardPower", &CurrencyAddBtn::RewardPower)
      .Method("RewardDiamond", &CurrencyAddBtn::RewardDiamond);
}

void CurrencyAddBtn::Start() {
  button = GetComponent<eng::ui::Button>();
  eng::ui::WhenClicked(button.get(), this, [this] { OnClick(); });
}

void CurrencyAddBtn::OnClick() {
  switch (type) {
    case CurrencyType::Coin:
      RewardCoin();
      break;
    case CurrencyType::Power:
      RewardPower();
      break;
    case CurrencyType::Diamond:
      RewardDiamond();
      break;
  }
}

// The amounts in these three texts repeat the reward column of the table in Info, which is what
// gets paid out, so change both together. The empty last argument keeps the message's own confirm
// text.
void CurrencyAddBtn::RewardCoin() {
  CurrencyMgr::OfferVideo(CurrencyType::Coin, "观看视频", "是否观看视频?\n 获得1000金币", {});
}
void CurrencyAddBtn::RewardPower() {
  CurrencyMgr::OfferVideo(CurrencyType::Power, "观看视频", "是否观看视频?\n 获得1体力", {});
}
void CurrencyAddBtn::RewardDiamond() {
  CurrencyMgr::OfferVideo(CurrencyType::Diamond, "观看视频", "是否观看视频?\n 获得100钻石", {});
}

}  // namespace ui
