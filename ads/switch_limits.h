#pragma once
/// The three remote-switch strategies. Each asks a remote service once, at `OnInit`, for a
/// switch level and compares it with its own thresholds; the local checks are never consulted.
///
/// | strategy      | level at start | banner when > | `Other` native when > | treasure when > | service |
/// |---------------|----------------|---------------|-----------------------|-----------------|---------|
/// | BraskADLimit  | 1              | 1             | 1                     | 2               | switch  |
/// | DorsaAdLimit  | 0              | 0             | 0                     | 0               | switch  |
/// | KenmuAdLimit  | 0              | 1             | 1                     | 0               | params  |
///
/// Addresses (the two keys of the parameters are percent-encoded):
/// - switch: setting "ads.switch_url" + "/tools/BraskSwitch?QDZ_PKG=<key>&Changle=<key>"
/// - params: setting "ads.params_host" + ":" + setting "ads.params_port" (15855) +
///   "/api/index/params?pkm=<key>&canshu=<key>&url=new&yys=yd"
///
/// Reply format: "<segment>#<segment>...&<index>"; the segment at <index> (0 without one) is
/// searched for "GG" and "GD", each followed by one digit (see `ParseSwitchReply`). A failed
/// request leaves the start level for the run.
///
/// The level and the keys are class-wide, one copy per strategy class; the run's strategy starts
/// from the start level when the ad manager initialises it (`ResetRunState`), and only the reply
/// changes it after that.

#include <string>
#include <string_view>

#include "ads/ad_limit.h"
#include "engine/core/log.h"
#include "framework/per_world.h"

/// What a reply sets; values not in the reply are left as they were.
struct SwitchReply {
  int getGGType = 0;
  int GD = 0;
};
/// Parses a switch reply into `values`, logging "getGGType: " and "GD: " for each value taken.
/// Stops at the first missing piece; values taken before it keep their new values. Reads the
/// body in place, whatever its size.
void ParseSwitchReply(std::string_view body, SwitchReply& values);

/// What the three strategies share; `Derived` gives the start level, the thresholds and the
/// address.
template <class Derived>
class ADSwitchLimit : public QVN::ADFrame::ADLimit {
 public:
  // One set per World (framework/per_world.h).
  /// Switch level from the remote service (`Derived::kStartLevel` from the strategy's
  /// initialisation until the reply).
  static inline fw::PerWorld<int> getGGType{0};
  /// Second value of the reply; stored and logged, used by no check.
  static inline fw::PerWorld<int> GD{0};
  /// Package and channel keys, copied from the parameters.
  static inline fw::PerWorld<std::string> QDZ_PKG;
  static inline fw::PerWorld<std::string> Changle;

  void ResetRunState() override {
    ADLimit::ResetRunState();
    getGGType = Derived::kStartLevel;
    GD = 0;
    QDZ_PKG->clear();
    Changle->clear();
  }

  void OnInit(const QVN::ADFrame::AdParamScriptObject* _param,
              const QVN::ADFrame::SelectedDatesScriptObject* _selectedParam) override {
    ADLimit::OnInit(_param, _selectedParam);
    if (const QVN::ADFrame::AdParam* p = _param ? _param->GetAdParam(0) : nullptr) {
      QDZ_PKG = p->QDZ_PKG.value_or("");
      Changle = p->Changle.value_or("");
    }
    eng::StartRoutine(this, MyHttpGet(static_cast<Derived*>(this)->Address()), "MyHttpGet");
  }

  bool CanShowBanner() const override {
    return Check(Derived::kBanner, "QVN_AD_Frame Block + Banner ");
  }
  bool CanShowOtherNative() const override {
    return Check(Derived::kOtherNative, "QVN_AD_Frame Block + OtherNative ");
  }
  bool CanShowTreasure() const override {
    return Check(Derived::kTreasure, "QVN_AD_Frame Block +  Treasure ");
  }

  /// The one request of the run.
  eng::Routine MyHttpGet(std::string url);

 private:
  static bool Check(int threshold, const char* blockLog) {
    if (getGGType > threshold) return true;
    eng::log::Info(blockLog + std::to_string(getGGType));
    return false;
  }
};

class BraskADLimit : public ADSwitchLimit<BraskADLimit> {
  ENGINE_COMPONENT(BraskADLimit, ADSwitchLimit<BraskADLimit>)

 public:
  static constexpr int kStartLevel = 1, kBanner = 1, kOtherNative = 1, kTreasure = 2;
  std::string Address() const;
};

class DorsaAdLimit : public ADSwitchLimit<DorsaAdLimit> {
  ENGINE_COMPONENT(DorsaAdLimit, ADSwitchLimit<DorsaAdLimit>)

 public:
  static constexpr int kStartLevel = 0, kBanner = 0, kOtherNative = 0, kTreasure = 0;
  std::string Address() const;
};

class KenmuAdLimit : public ADSwitchLimit<KenmuAdLimit> {
  ENGINE_COMPONENT(KenmuAdLimit, ADSwitchLimit<KenmuAdLimit>)

 public:
  static constexpr int kStartLevel = 0, kBanner = 1, kOtherNative = 1, kTreasure = 0;
  std::string Address() const;
};
