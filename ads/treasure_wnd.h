#pragma once
/// The treasure box: a panel that the player fills by tapping, and whose full bar plays a
/// rewarded video.
///
/// - First frame: the box is `treasureGO`, or the child "Treasure" directly under the panel;
///   without one the panel logs "没有宝箱" and never reacts to taps. The box is shown when the ad
///   manager allows treasure adverts ("宝箱显示成功") and hidden otherwise ("宝箱显示失败").
///   The fill needed, `maxWidth`, is 0.7 × the width of the bar `slider`; the fill `hander`
///   starts at width 0. `rewardText`, when set, tells the player what the box pays.
/// - Every frame the fill loses 0.15 (per frame, whatever the frame time) while it is above 0.
/// - A tap on `open` with the fill at `maxWidth` or more plays the video ("激励视频"), hides the
///   panel and empties the fill; any other tap adds a whole number from 40 to 59. The tap that
///   first reaches `maxWidth` only fills; the next one plays the video.
/// - A video watched to the end credits `rewardCoins` coins once (ui::CurrencyMgr, whose coin
///   labels count up to the new total); closed early or failed, it gives nothing.
///
/// Shown again, the panel starts from an empty fill (the first-frame steps do not run again).

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace QVN::ADFrame {

class TreasureWnd : public eng::Component {
  ENGINE_COMPONENT(TreasureWnd, eng::Component)

 public:
  static constexpr const char* kNoTreasure = "没有宝箱";
  static constexpr float kDrainPerFrame = 0.15f;

  /// The full bar.
  eng::Ref<eng::ui::Image> slider;
  /// The fill.
  eng::Ref<eng::ui::Image> hander;
  /// The tap button.
  eng::Ref<eng::ui::Button> open;
  /// The fill needed before a tap plays the video (computed at the first frame).
  float maxWidth = 0;
  /// The treasure box; optional.
  eng::Ref<eng::GameObject> treasureGO;
  /// Coins a video watched to the end pays.
  int rewardCoins = 500;
  /// The line that tells the player what the box gives; optional. It is written at the first
  /// frame from `rewardCoins`.
  eng::Ref<eng::ui::Text> rewardText;

  /// One tap (the click of `open`).
  void OnTap();
  /// The width of the fill (0 without one).
  float FillWidth() const;

  void Update() override;

 protected:
  void Start() override;

 private:
  void SetFillWidth(float width);
};

}  // namespace QVN::ADFrame
