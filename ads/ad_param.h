#pragma once
/// The advertising data of a build: the ad-parameter asset with its records, the small date and
/// time records inside them, the special-dates asset, and the enumerations of the framework.
///
/// The values are authored with the build and stored in two data assets at the root of the
/// assets folder, loaded by resource name: "广告参数SO" (an `AdParamScriptObject`) and "特殊屏蔽SO"
/// (a `SelectedDatesScriptObject`). Everything here is plain data, read-only at run time.
///
/// File form of an unset text (and of an unset entry of an identifier list): `null`.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/reflect.h"
#include "platform/start_up_data.h"

namespace eng {
class AssetStore;
}

namespace QVN::ADFrame {

/// An optional text: unset is not the empty text.
using OptText = std::optional<std::string>;

/// Build platforms. `Rpk` is another name of `Android` (15), `HuaweiRPK` of `HuaweiRpkTest`
/// (5); log texts use the first name of a value.
enum class Platform : int {
  VivoRpk = 0,
  VivoApk = 1,
  OppoRpk = 2,
  OppoApk = 3,
  HuaweiRpk = 4,
  HuaweiRpkTest = 5,
  HuaweiApk = 6,
  XiaomiRpk = 7,
  XiaomiApk = 8,
  Kuaishou = 9,
  Android = 15,
  Rpk = 15,
  HuaweiRPK = 5,
};

/// Normal or paid-acquisition package.
enum class PackType : int { 正常包 = 0, 买量包 = 1 };

/// Which limit strategy runs: the local checks, or one of the three remote switches.
enum class ADLimitType : int {
  正常屏蔽 = 0,
  Brask开关屏蔽 = 1,
  Dorsa开关屏蔽 = 2,
  Kenmu开关屏蔽 = 3
};

/// Which list of blocked cities applies (there is no value 2).
enum class ADLocalEnum : int { 少量地区屏蔽 = 0, 少量地区屏蔽加部分屏蔽 = 1, 大量地区屏蔽 = 3 };

/// Kind of native advert: between levels and in loops, the pause window, result screens.
enum class NativeType : int { Other = 0, Pause = 1, Result = 2 };

/// A local date and time (no time zone of its own: it is read as local time).
struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

/// A time of day.
struct time_h_m {
  int hour = 0;
  int minute = 0;

  /// 00:00.
  time_h_m() = default;
  time_h_m(int _hour, int _minute) : hour(_hour), minute(_minute) {}
  static void Reflect(eng::TypeBuilder<time_h_m>& t);
};

/// A local date and time as six ints.
struct SerializableDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;

  /// All six 0 (not a calendar date).
  SerializableDateTime() = default;
  /// All six copied.
  explicit SerializableDateTime(const LocalDateTime& dateTime);
  /// The day at 00:00:00.
  SerializableDateTime(int _year, int _month, int _day) : year(_year), month(_month), day(_day) {}

  /// The local date-time of the six fields.
  LocalDateTime ToDateTime() const { return {year, month, day, hour, minute, second}; }
  static void Reflect(eng::TypeBuilder<SerializableDateTime>& t);
};

/// A daily window.
struct LimitStrategy {
  time_h_m start{7, 0};
  time_h_m end{19, 0};
  static void Reflect(eng::TypeBuilder<LimitStrategy>& t);
};

/// Settings of the local limit checks.
struct AdLimitPara {
  /// Copied by the strategies; no check uses it.
  bool BlackWhiteOpen = true;
  /// Treasure-box adverts are allowed at all.
  bool HasTreasure = true;
  /// The city check runs.
  bool LimitLocationOpen = false;
  /// Which list of blocked cities applies.
  ADLocalEnum LimitLocationType = ADLocalEnum::少量地区屏蔽;
  /// The working-time check runs.
  bool LimitWorkingTimeOpen = false;
  /// The working-time window.
  LimitStrategy limitStrategy;
  /// Adverts are blocked until this local moment.
  SerializableDateTime limitTime = MakeLimitTime();
  /// The treasure-box gate closes until this local moment (unset: the empty record).
  SerializableDateTime limitTime_treasure;

  static void Reflect(eng::TypeBuilder<AdLimitPara>& t);

 private:
  static SerializableDateTime MakeLimitTime() {
    SerializableDateTime d(2024, 1, 1);
    d.hour = 19;
    return d;
  }
};

/// One parameter set of a build: 17 fields, in this order (also the order of the JSON text).
struct AdParam {
  AdParam();

  /// Name of the parameter set; logged by the ad manager.
  OptText adName;
  /// Platform of the build: selects the SDK adapter and, on Android package builds, the
  /// channel that receives the parameters.
  Platform platform = Platform::VivoRpk;
  /// Application id at the advert network.
  OptText appID;
  StartAllData startAllData;
  /// Advert unit identifiers per kind (one unset entry in a new record).
  std::vector<OptText> SplashIDS;
  std::vector<OptText> BannerIDS;
  std::vector<OptText> RewardVideoIDS;
  std::vector<OptText> OtherNativeIDS;
  std::vector<OptText> PauseNativeIDS;
  std::vector<OptText> ResultNativeIDS;
  ::QVN::ADFrame::AdLimitPara AdLimitPara;
  ::QVN::ADFrame::ADLimitType ADLimitType = ::QVN::ADFrame::ADLimitType::正常屏蔽;
  /// Package and channel keys sent to the remote switch services.
  OptText QDZ_PKG;
  OptText Changle;
  ::QVN::ADFrame::PackType PackType = ::QVN::ADFrame::PackType::正常包;
  /// Package name and app id of the paid-acquisition package.
  std::string PuryingPackName = "com.qpn.wrtzk.xyx.huawei";
  std::string PuryingAppID = "C583716246";

  static void Reflect(eng::TypeBuilder<AdParam>& t);
};

/// The JSON object text of `p`: its 17 members in declaration order, enumerations as their
/// integer values, nested records as objects, identifier lists as arrays; unset texts are null.
std::string ToJson(const AdParam& p);

/// The ad-parameter asset. Only the record at index 0 is ever used. Its start-up data is what
/// the start-up pages read (platform/start_up_data.h).
class AdParamScriptObject : public StartUpDataSource {
  ENGINE_DATA_ASSET(AdParamScriptObject, StartUpDataSource)

 public:
  /// One empty slot in a new asset.
  std::vector<AdParam> adParams{AdParam()};

  /// The record at `index`; nullptr when there is none.
  const AdParam* GetAdParam(int index) const;

  const StartAllData* FirstStartAllData() const override;
  std::string FirstPlatformName() const override;
};

/// One special date.
class DateInfo {
 public:
  /// The day (its time part is ignored when compared).
  SerializableDateTime date;
  /// The advert type enforced on that day; 0 means none.
  int type = 0;

  /// Sets the "yyyy-MM-dd" text to that of `_date` (`date` is not changed).
  void SetDateFromString(const SerializableDateTime& _date);
  const std::string& GetDateString() const { return dateTime; }

  static void Reflect(eng::TypeBuilder<DateInfo>& t);

 private:
  std::string dateTime;
};

/// The special-dates asset.
class SelectedDatesScriptObject : public eng::DataAsset {
  ENGINE_DATA_ASSET(SelectedDatesScriptObject, eng::DataAsset)

 public:
  /// In insertion order.
  std::vector<DateInfo> selectedDates;

  /// Appends a date with its type and "yyyy-MM-dd" text (an authoring operation).
  void AddDate(const SerializableDateTime& date, int type);
  /// The list itself.
  std::vector<DateInfo>& GetSelectedDates() { return selectedDates; }
  const std::vector<DateInfo>& GetSelectedDates() const { return selectedDates; }
};

/// The parameter asset of the build (`kAdParamAsset`, "广告参数SO"), loaded once and then the
/// asset store's copy. nullptr when the file is missing (`error` stays empty) or broken (`error`
/// says why).
AdParamScriptObject* LoadAdParamAsset(eng::AssetStore& assets, std::string& error);

}  // namespace QVN::ADFrame
