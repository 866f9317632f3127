#pragma once
/// The three kept currencies (coins, power, diamonds), their labels and their add buttons.
///
/// `CurrencyMgr` is class-wide, with amounts and change events of each World
/// (framework/per_world.h): it reads the amounts from the preferences store the first time it
/// is used in a World ("CurrentCoinNum" 1000, "CurrentPowerNum" 5, "CurrentDiamondNum" 100
/// when absent), writes every change back at once, and raises the currency's change event
/// after each change. A change to the amount already held writes and raises nothing. Amounts
/// are not bounded (they may go negative through SetCurrency and AddResource). Every coin
/// collected in a level is credited here as it arrives (gameplay::Coin), so the level and the
/// menu show one coin total; the treasure box credits its coins here too.
///
/// The dialogs offer a rewarded video; confirming one asks the advert port (ui/advert_port.h)
/// for it and credits the offered amount (1000 coins, 1 power, 100 diamonds) once the player
/// has earned it.

#include <cstdint>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/routines/routines.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "framework/event_action.h"
#include "framework/per_world.h"

namespace eng {
class World;
}

namespace ui {

enum class CurrencyType : int32_t { Coin = 0, Power = 1, Diamond = 2 };

/// The preferences key, default amount and display name of a currency. Throws
/// std::invalid_argument for a value outside the three.
const char* CurrencyKey(CurrencyType type);
int CurrencyDefault(CurrencyType type);
const char* CurrencyName(CurrencyType type);
/// What a watched video gives: 1000 coins, 1 power, 100 diamonds.
int CurrencyRewardAmount(CurrencyType type);

class CurrencyMgr {
 public:
  /// The change events of the current World.
  static inline fw::PerWorld<fw::ActionList<>> OnCoinChange;
  static inline fw::PerWorld<fw::ActionList<>> OnPowerChange;
  static inline fw::PerWorld<fw::ActionList<>> OnDiamondChange;
  /// The change event of a type in the current World.
  static fw::ActionList<>& ChangeEvent(CurrencyType type);

  static int GetCurrency(CurrencyType type);
  static void SetCurrency(CurrencyType type, int value);
  static void AddResource(CurrencyType _type, int _amount);
  /// Deducts `_consumeNum` when that much is held (true). Otherwise false, after showing the
  /// "not enough" dialog when `_hasTip`. Throws std::invalid_argument for an unknown type.
  static bool TryConsumeResourceHasTip(CurrencyType _type, int _consumeNum, bool _hasTip);
  /// Shows a dialog with buttons that offers a video for more of `type` (`confirmText` empty:
  /// the dialog's own confirm label); confirming asks for the video and credits
  /// CurrencyRewardAmount(type) once it has been watched.
  static void OfferVideo(CurrencyType type, const std::string& title, const std::string& content,
                         const std::string& confirmText);

 private:
  struct Amounts;
  /// The amounts of the current World, read from its store on first use there.
  static Amounts& Held();
};

enum class TextUpdateType : int32_t { Instant = 0, Gradual = 1 };

/// Shows one currency on a label, at once or as a count-up from the amount the last count-up
/// ended on (100 steps, at least 0.01 s apart; every refresh starts a new one). A count-up
/// label that is hidden when its amount changes counts up once it is shown again.
class CurrencyText : public eng::Component {
  ENGINE_COMPONENT(CurrencyText, eng::Component)

 public:
  eng::Ref<eng::ui::Text> text;
  /// The currency shown (field "currency" in files).
  CurrencyType type = CurrencyType::Coin;
  TextUpdateType updateType = TextUpdateType::Instant;
  /// The amount the last finished count-up ended on.
  int lastAmount = 0;

  void RefreshUI();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  eng::Routine CountUp();
  fw::EventAction<> handler_;
  bool subscribed_ = false;
};

/// A button that offers more of a currency through a video dialog.
class CurrencyAddBtn : public eng::Component {
  ENGINE_COMPONENT(CurrencyAddBtn, eng::Component)

 public:
  eng::Ref<eng::ui::Button> button;
  /// The currency offered (field "currency" in files).
  CurrencyType type = CurrencyType::Coin;

  void OnClick();
  void RewardCoin();
  void RewardPower();
  void RewardDiamond();

 protected:
  void Start() override;
};

}  // namespace ui
