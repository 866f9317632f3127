/*
 * Gives the advert parameter types their reflected names, writes a parameter record as JSON text
 * and loads the asset that holds the records. Enum names are registered during static
 * initialisation, and the Reflect functions tie field names to members. ToJson builds its text
 * from small helpers that fix how absent texts, enums and times are written. Access to records
 * goes through GetAdParam, which answers a missing record with null, and its callers pass that on
 * as null or an empty string. Special dates form a separate asset, filled by AddDate.
 */
#include "ads/ad_param.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "ads/optional_field.h"
#include "engine/core/assets.h"
#include "engine/core/type_builder.h"

namespace QVN::ADFrame {

ENGINE_REGISTER_QUALIFIED(AdParamScriptObject, "QVN.ADFrame.AdParamScriptObject")
ENGINE_REGISTER_QUALIFIED(SelectedDatesScriptObject, "QVN.ADFrame.SelectedDatesScriptObject")

namespace {

// The constant exists so that its initialiser runs the registrations during static initialisation;
// its value is not used, hence maybe_unused.
[[maybe_unused]] const bool kEnumsRegistered = [] {
  using P = Platform;
  // HuaweiRpk and HuaweiRPK are separate entries that differ only in case, so matching these names
  // must be case-sensitive.
  eng::RegisterEnum<Platform>("Platform", {{"VivoRpk", P::VivoRpk},
                                           {"VivoApk", P::VivoApk},
                                           {"OppoRpk", P::OppoRpk},
                                           {"OppoApk", P::OppoApk},
                                           {"HuaweiRpk", P::HuaweiRpk},
                                           {"HuaweiRpkTest", P::HuaweiRpkTest},
                                           {"HuaweiApk", P::HuaweiApk},
                                           {"XiaomiRpk", P::XiaomiRpk},
                                           {"XiaomiApk", P::XiaomiApk},
                                           {"Kuaishou", P::Kuaishou},
                                           {"Android", P::Android},
                                           {"Rpk", P::Rpk},
                                           {"HuaweiRPK", P::HuaweiRPK}});
  eng::RegisterEnum<PackType>("PackType",
                              {{"正常包", PackType::正常包}, {"买量包", PackType::买量包}});
  eng::RegisterEnum<ADLimitType>("ADLimitType", {{"正常屏蔽", ADLimitType::正常屏蔽},
                                                 {"Brask开关屏蔽", ADLimitType::Brask开关屏蔽},
                                                 {"Dorsa开关屏蔽", ADLimitType::Dorsa开关屏蔽},
                                                 {"Kenmu开关屏蔽", ADLimitType::Kenmu开关屏蔽}});
  eng::RegisterEnum<ADLocalEnum>("ADLocalEnum",
                                 {{"少量地区屏蔽", ADLocalEnum::少量地区屏蔽},
                                  {"少量地区屏蔽加部分屏蔽", ADLocalEnum::少量地区屏蔽加部分屏蔽},
                                  {"大量地区屏蔽", ADLocalEnum::大量地区屏蔽}});
  eng::RegisterEnum<NativeType>(
      "NativeType",
      {{"Other", NativeType::Other}, {"Pause", NativeType::Pause}, {"Result", NativeType::Result}});
  return true;
}();

using OJson = nlohmann::ordered_json;

// An absent text becomes JSON null and stays distinct from an empty one, which is written as "".
// Parentheses are used because braces could wrap the text in a one-element array.
OJson Text(const OptText& t) {
  return t ? OJson(*t) : OJson();
}

OJson Texts(const std::vector<OptText>& list) {
  // Starting from an explicit array makes an empty list print as [] and not as null.
  OJson a = OJson::array();
  for (const OptText& t : list) a.push_back(Text(t));
  return a;
}

// Enums are written as their integer value, not their registered name, so renaming an enumerator
// leaves the text alone while renumbering one changes it.
template <class E>
OJson Number(E e) {
  return static_cast<int>(e);
}

OJson Time(const time_h_m& t) {
  // The library turns a braced list of pairs that each begin with a string into an object: 9:30
  // becomes {"hour":9,"minute":30}.
  return {{"hour", t.hour}, {"minute", t.minute}};
}

OJson Date(const SerializableDateTime& d) {
  return {{"year", d.year}, {"month", d.month},   {"day", d.day},
          {"hour", d.hour}, {"minute", d.minute}, {"second", d.second}};
}

}  // namespace

// Records ----------------------------------------------------------------------------------------

SerializableDateTime::SerializableDateTime(const LocalDateTime& d)
    : year(d.year), month(d.month), day(d.day), hour(d.hour), minute(d.minute), second(d.second) {}

// No range is checked here, so the numbers reach ADLimit::IsWorkingHour as stored; an end hour of
// 24, for example, lets the window run through the whole of hour 23.
void time_h_m::Reflect(eng::TypeBuilder<time_h_m>& t) {
  t.Field("hour", &time_h_m::hour).Field("minute", &time_h_m::minute);
}

// An impossible date can be stored, since the calendar is not checked here; the limit strategy
// tests the moment after converting it.
void SerializableDateTime::Reflect(eng::TypeBuilder<SerializableDateTime>& t) {
  t.Field("year", &SerializableDateTime::year)
      .Field("month", &SerializableDateTime::month)
      .Field("day", &SerializableDateTime::day)
      .Field("hour", &SerializableDateTime::hour)
      .Field("minute", &SerializableDateTime::minute)
      .Field("second", &SerializableDateTime::second);
}

void LimitStrategy::Reflect(eng::TypeBuilder<LimitStrategy>& t) {
  t.Field("start", &LimitStrategy::start).Field("end", &LimitStrategy::end);
}

// ADLimit::OnInit copies each of these settings except BlackWhiteOpen, which it leaves in the
// record.
void AdLimitPara::Reflect(eng::TypeBuilder<AdLimitPara>& t) {
  t.Field("BlackWhiteOpen", &AdLimitPara::BlackWhiteOpen)
      .Field("HasTreasure", &AdLimitPara::HasTreasure)
      .Field("LimitLocationOpen", &AdLimitPara::LimitLocationOpen)
      .Field("LimitLocationType", &AdLimitPara::LimitLocationType)
      .Field("LimitWorkingTimeOpen", &AdLimitPara::LimitWorkingTimeOpen)
      .Field("limitStrategy", &AdLimitPara::limitStrategy)
      .Field("limitTime", &AdLimitPara::limitTime)
      .Field("limitTime_treasure", &AdLimitPara::limitTime_treasure);
}

// The parentheses give a size, not a value: each list starts with one absent entry, so a default
// record prints [null] for it and not [].
AdParam::AdParam()
    : SplashIDS(1),
      BannerIDS(1),
      RewardVideoIDS(1),
      OtherNativeIDS(1),
      PauseNativeIDS(1),
      ResultNativeIDS(1) {}

// ToJson repeats these names by hand in the same order, so a new field must be added in both
// places to show up in the logged text.
void AdParam::Reflect(eng::TypeBuilder<AdParam>& t) {
  t.Field("adName", &AdParam::adName)
      .Field("platform", &AdParam::platform)
      .Field("appID", &AdParam::appID)
      .Field("startAllData", &AdParam::startAllData)
      .Field("SplashIDS", &AdParam::SplashIDS)
      .Field("BannerIDS", &AdParam::BannerIDS)
      .Field("RewardVideoIDS", &AdParam::RewardVideoIDS)
      .Field("OtherNativeIDS", &AdParam::OtherNativeIDS)
      .Field("PauseNativeIDS", &AdParam::PauseNativeIDS)
      .Field("ResultNativeIDS", &AdParam::ResultNativeIDS)
      .Field("AdLimitPara", &AdParam::AdLimitPara)
      .Field("ADLimitType", &AdParam::ADLimitType)
      .Field("QDZ_PKG", &AdParam::QDZ_PKG)
      .Field("Changle", &AdParam::Changle)
      .Field("PackType", &AdParam::PackType)
      .Field("PuryingPackName", &AdParam::PuryingPackName)
      .Field("PuryingAppID", &AdParam::PuryingAppID);
}

// ADLimit::OnInit logs this text. An indent of -1 keeps it on one line, and turning off ASCII
// escaping leaves Chinese texts readable.
std::string ToJson(const AdParam& p) {
  const StartAllData& s = p.startAllData;
  const AdLimitPara& l = p.AdLimitPara;
  // The ordered JSON type keeps keys in the order they are inserted, where the library's default
  // type sorts them, so the order of these statements is the order in the text.
  OJson o;
  o["adName"] = Text(p.adName);
  o["platform"] = Number(p.platform);
  o["appID"] = Text(p.appID);
  o["startAllData"] = {{"usingTextArea", s.usingTextArea},
                       {"YSCompany", s.YSCompany},
                       {"YSCompanyTextArea", s.YSCompanyTextArea},
                       {"company", s.company},
                       {"accession", s.accession},
                       {"age", Number(s.age)}};
  o["SplashIDS"] = Texts(p.SplashIDS);
  o["BannerIDS"] = Texts(p.BannerIDS);
  o["RewardVideoIDS"] = Texts(p.RewardVideoIDS);
  o["OtherNativeIDS"] = Texts(p.OtherNativeIDS);
  o["PauseNativeIDS"] = Texts(p.PauseNativeIDS);
  o["ResultNativeIDS"] = Texts(p.ResultNativeIDS);
  o["AdLimitPara"] = {
      {"BlackWhiteOpen", l.BlackWhiteOpen},
      {"HasTreasure", l.HasTreasure},
      {"LimitLocationOpen", l.LimitLocationOpen},
      {"LimitLocationType", Number(l.LimitLocationType)},
      {"LimitWorkingTimeOpen", l.LimitWorkingTimeOpen},
      {"limitStrategy",
       {{"start", Time(l.limitStrategy.start)}, {"end", Time(l.limitStrategy.end)}}},
      {"limitTime", Date(l.limitTime)},
      {"limitTime_treasure", Date(l.limitTime_treasure)}};
  o["ADLimitType"] = Number(p.ADLimitType);
  o["QDZ_PKG"] = Text(p.QDZ_PKG);
  o["Changle"] = Text(p.Changle);
  o["PackType"] = Number(p.PackType);
  o["PuryingPackName"] = p.PuryingPackName;
  o["PuryingAppID"] = p.PuryingAppID;
  // Texts come from the build's own asset; replace rather than throw on a broken byte.
  return o.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Assets -----------------------------------------------------------------------------------------

void AdParamScriptObject::Reflect(eng::TypeBuilder<AdParamScriptObject>& t) {
  // Order matters: the manager and the strategy both use the record at index 0, so the first one
  // is the active set.
  t.Field("adParams", &AdParamScriptObject::adParams);
}

// The pointer leads into the adParams vector, so it must not be kept across a change to that list
// or beyond the asset's life.
const StartAllData* AdParamScriptObject::FirstStartAllData() const {
  const AdParam* p = GetAdParam(0);
  return p ? &p->startAllData : nullptr;
}

std::string AdParamScriptObject::FirstPlatformName() const {
  const AdParam* p = GetAdParam(0);
  // An empty string means there is no record.
  return p ? eng::EnumName(p->platform) : std::string();
}

const AdParam* AdParamScriptObject::GetAdParam(int index) const {
  // The size is cast to int so that both sides of the comparison are signed. With two records, 0
  // and 1 are valid, while -1 and 2 give null.
  if (index < 0 || index >= static_cast<int>(adParams.size())) return nullptr;
  return &adParams[static_cast<size_t>(index)];
}

// ADLimit::TodayEnforceAdType compares date and reads type; it does not look at the dateTime text,
// so editing only that text does not move a special date.
void DateInfo::Reflect(eng::TypeBuilder<DateInfo>& t) {
  t.Field("date", &DateInfo::date)
      .Field("dateTime", &DateInfo::dateTime)
      .Field("type", &DateInfo::type);
}

// Fills only the dateTime text and leaves date as it is; AddDate sets that separately.
void DateInfo::SetDateFromString(const SerializableDateTime& d) {
  char text[32];
  // The widths pad with zeros, so 5 March 2024 gives 2024-03-05, and the time of day is dropped.
  // snprintf cuts oversized numbers to fit the buffer.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  dateTime = text;
}

void SelectedDatesScriptObject::Reflect(eng::TypeBuilder<SelectedDatesScriptObject>& t) {
  t.Field("selectedDates", &SelectedDatesScriptObject::selectedDates);
}

// The entry is appended without a search for the same day. TodayEnforceAdType takes the first type
// other than 0, so adding one day with type 1 and then with type 2 gives 1.
void SelectedDatesScriptObject::AddDate(const SerializableDateTime& date, int type) {
  DateInfo info;
  info.date = date;
  info.type = type;
  info.SetDateFromString(date);
  selectedDates.push_back(std::move(info));
}

AdParamScriptObject* LoadAdParamAsset(eng::AssetStore& assets, std::string& error) {
  // Cleared first, so that null with an empty error tells the caller the asset does not exist;
  // ADMgr::OnInit relies on this when it decides what to log.
  error.clear();
  if (!assets.Exists(kAdParamAsset)) return nullptr;
  // The cast gives null both when loading returns nothing and when the loaded object has another
  // type, so the caller has a single case to test.
  return dynamic_cast<AdParamScriptObject*>(
      assets.LoadData(kAdParamAsset, &AdParamScriptObject::StaticType(), error));
}

}  // namespace QVN::ADFrame
