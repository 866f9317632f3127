#pragma once
/// Limit strategies: before the ad manager shows a banner or a native advert of kind `Other`,
/// and before a treasure-box advert is offered, it asks the strategy of the run.
///
/// `ADLimit` holds the class-wide settings (copied from the parameters at `OnInit`) and the
/// local checks; `NomalADLimit` answers with the local checks:
///
/// | check          | blocks when                                                    | log line                    |
/// |----------------|----------------------------------------------------------------|-----------------------------|
/// | IsLimitTime    | `limitTime` is later than now                                  | "QVN_AD_Frame - NormalDate" |
/// | IsWorkingTime  | the check is on, Monday to Friday, inside the daily window     | "QVN_AD_Frame - Time"       |
/// | IsLimitLocation| the check is on and the city matched, or the lookup has not     | "QVN_AD_Frame - Pos",       |
/// |                | answered (yet, or for good after a failed request)             | "广告初始化失败"            |
///
/// The city lookup is one GET of the IP-location service (setting "ads.ip_location_url" +
/// "/getIp") made at `OnInit`; the first entry of the chosen city list that occurs anywhere in
/// the body marks a match. The wall clock is the World's (tests fix it).
///
/// Everything runs on the main thread; the lookup is a waiting routine on the strategy.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_param.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/routines/routines.h"
#include "framework/per_world.h"

namespace QVN::ADFrame {

class ADLimit : public eng::Component {
  ENGINE_COMPONENT(ADLimit, eng::Component)

 public:
  /// Puts the class-wide settings (and a strategy's own class-wide state) back to their values
  /// before `OnInit`. The ad manager calls it when it initialises the strategy of a run; making
  /// a strategy component (a copy, a stray one in a scene, a trigger derived from a strategy)
  /// leaves the run's state alone.
  virtual void ResetRunState();

  /// The base answers false to all three.
  virtual bool CanShowBanner() const { return false; }
  virtual bool CanShowOtherNative() const { return false; }
  virtual bool CanShowTreasure() const { return false; }
  /// Keeps the special dates, logs the JSON text of the first parameter record and copies the
  /// settings. Called once by the ad manager.
  virtual void OnInit(const AdParamScriptObject* _param,
                      const SelectedDatesScriptObject* _selectedParam);

  // Class-wide settings (shared by whatever strategy runs), one set per World --------------------
  static inline fw::PerWorld<bool> HasTreasure{false};
  static inline fw::PerWorld<bool> LimitLocationOpen{false};
  static inline fw::PerWorld<bool> LimitWorkingTimeOpen{false};
  static inline fw::PerWorld<LocalDateTime> limitTime;
  static inline fw::PerWorld<LocalDateTime> limitTime_treasure;
  static inline fw::PerWorld<time_h_m> limit_start;
  static inline fw::PerWorld<time_h_m> limit_end;
  static inline fw::PerWorld<ADLocalEnum> limitLocaltionType{ADLocalEnum::少量地区屏蔽};
  static inline fw::PerWorld<eng::Ref<SelectedDatesScriptObject>> selectedDatesSO;
  /// The location lookup has answered.
  static inline fw::PerWorld<bool> isAdInit{false};
  /// The looked-up location matched the list.
  static inline fw::PerWorld<bool> isLimitLocation{false};
  /// Blocked cities per list, searched in order.
  static const std::map<ADLocalEnum, std::vector<std::string>>& limitLocationDict();

  // Local checks, evaluated afresh on every call -------------------------------------------------
  /// `limitTime` is later than now.
  bool IsLimitTime() const;
  /// `limitTime_treasure` is later than now.
  bool IsLimitOver_treasure() const;
  /// Monday to Friday (local calendar).
  static bool IsWorkingDay();
  /// Inside the daily window; the start minute is not used, the end minute is included.
  static bool IsWorkingHour();
  /// The working-time check is on and it is a working day and hour.
  static bool IsWorkingTime();
  /// The city check is on and the location matched or the lookup has not answered.
  static bool IsLimitLocation();
  /// The type of the first special date that falls on today with a type other than 0; 0 when
  /// there is none.
  static int TodayEnforceAdType();

  /// Starts the location lookup when the city check is on and it has not answered; returns
  /// `isLimitLocation`.
  bool CheckLimitLocalition();
  /// The location lookup.
  eng::Routine GetLocationAndCheckLimit(std::string jsonUrl);
  /// Whether an IP-location reply names a city of the chosen list (anywhere in its text).
  static bool MatchesLimitedCity(std::string_view body, ADLocalEnum listType);

  /// Seconds since 1970-01-01 00:00 UTC of a local date-time.
  static long ToUnixEpochDate(const LocalDateTime& dateTime);
  /// The local date-time of now (the World's wall clock).
  static LocalDateTime Now();
  /// The IP-location address of this run ("ads.ip_location_url" + "/getIp").
  std::string LocationUrl() const;
};

/// The local checks as a strategy.
class NomalADLimit : public ADLimit {
  ENGINE_COMPONENT(NomalADLimit, ADLimit)

 public:
  /// The base `OnInit`, then the location lookup.
  void OnInit(const AdParamScriptObject* _param,
              const SelectedDatesScriptObject* _selectedParam) override;
  /// Not `IsLimitTime`, not `IsWorkingTime`, not `IsLimitLocation`; only the first blocking
  /// reason is logged.
  bool CanShowBanner() const override;
  bool CanShowOtherNative() const override;
  /// `HasTreasure` and the three conditions.
  bool CanShowTreasure() const override;
};

/// Percent-encodes a query value (RFC 3986 unreserved characters stay as they are).
std::string EncodeQueryValue(const std::string& value);

}  // namespace QVN::ADFrame
