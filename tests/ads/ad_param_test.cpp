// The advertising data: defaults of new records, the JSON text handed to the native part, the
// special dates, and the shipped parameter assets.

#include "ads/ad_param.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ads_world.h"

using namespace QVN::ADFrame;

namespace {

TEST(AdParam, ANewRecordHasItsDefaults) {
  const AdParam p;
  // Each list starts with one unset entry, which is neither an empty list nor an empty text. The
  // pointers let the loop inspect the members without copying them.
  for (const auto* list : {&p.SplashIDS, &p.BannerIDS, &p.RewardVideoIDS, &p.OtherNativeIDS,
                           &p.PauseNativeIDS, &p.ResultNativeIDS}) {
    ASSERT_EQ(list->size(), 1u);
    EXPECT_FALSE((*list)[0].has_value());
  }
  EXPECT_EQ(p.platform, Platform::VivoRpk);
  EXPECT_EQ(p.ADLimitType, ADLimitType::正常屏蔽);
  EXPECT_EQ(p.PackType, PackType::正常包);
  EXPECT_EQ(p.PuryingPackName, "com.qpn.wrtzk.xyx.huawei");
  EXPECT_EQ(p.PuryingAppID, "C583716246");
  EXPECT_FALSE(p.adName.has_value());
  EXPECT_EQ(p.startAllData.age, Age::Age_12);
  EXPECT_FALSE(p.startAllData.usingTextArea);

  const AdLimitPara& l = p.AdLimitPara;
  EXPECT_TRUE(l.BlackWhiteOpen);
  EXPECT_TRUE(l.HasTreasure);
  EXPECT_FALSE(l.LimitLocationOpen);
  EXPECT_FALSE(l.LimitWorkingTimeOpen);
  EXPECT_EQ(l.LimitLocationType, ADLocalEnum::少量地区屏蔽);
  EXPECT_EQ(l.limitStrategy.start.hour, 7);
  EXPECT_EQ(l.limitStrategy.end.hour, 19);
  EXPECT_EQ(l.limitStrategy.end.minute, 0);
  EXPECT_EQ(l.limitTime.ToDateTime(), (LocalDateTime{2024, 1, 1, 19, 0, 0}));
  // Unlike limitTime, which has a real date as its default, the treasure limit starts as a
  // default-constructed date.
  EXPECT_EQ(l.limitTime_treasure.ToDateTime(), LocalDateTime{});

  // The aliases share their values.
  EXPECT_EQ(static_cast<int>(Platform::Rpk), 15);
  EXPECT_EQ(Platform::HuaweiRPK, Platform::HuaweiRpkTest);
  // An alias is the same number under a second name, so EnumName cannot tell which was written: 15
  // comes back as "Android" even when the code said Rpk.
  EXPECT_EQ(eng::EnumName(Platform::Rpk), "Android");
  EXPECT_EQ(eng::EnumName(Platform::HuaweiRPK), "HuaweiRpkTest");
  // A new asset holds one empty slot.
  const AdParamScriptObject asset;
  // Only index 0 is valid for one slot. One past the end and a negative index both give null, so
  // callers can test the pointer and need no range check.
  ASSERT_NE(asset.GetAdParam(0), nullptr);
  EXPECT_EQ(asset.GetAdParam(1), nullptr);
  EXPECT_EQ(asset.GetAdParam(-1), nullptr);
}

TEST(AdParam, TheJsonTextHasAllSeventeenMembersInOrderWithNumbersForEnumerations) {
  AdParam p;
  p.platform = Platform::HuaweiApk;
  p.ADLimitType = ADLimitType::Kenmu开关屏蔽;
  p.AdLimitPara.LimitLocationType = ADLocalEnum::大量地区屏蔽;
  p.startAllData.age = Age::Age_16;
  p.QDZ_PKG = "com.x";
  // Three different states in one list: a text, an unset entry and an empty text. The JSON must
  // keep them apart as "A", null and "".
  p.RewardVideoIDS = {"A", std::nullopt, ""};
  const std::string text = ToJson(p);
  // The ordered type keeps the members as they stand in the text. Plain nlohmann::json sorts its
  // keys, and the order check below would then say nothing about ToJson.
  const auto j = nlohmann::ordered_json::parse(text);

  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"adName", "platform", "appID", "startAllData",
                                            "SplashIDS", "BannerIDS", "RewardVideoIDS",
                                            "OtherNativeIDS", "PauseNativeIDS", "ResultNativeIDS",
                                            "AdLimitPara", "ADLimitType", "QDZ_PKG", "Changle",
                                            "PackType", "PuryingPackName", "PuryingAppID"}));
  EXPECT_EQ(j["platform"], 6);
  EXPECT_EQ(j["ADLimitType"], 3);
  EXPECT_EQ(j["PackType"], 0);
  // The number of the enumerator, not the age: Age_16 is written as 2.
  EXPECT_EQ(j["startAllData"]["age"], 2);
  EXPECT_TRUE(j["adName"].is_null());
  EXPECT_EQ(j["QDZ_PKG"], "com.x");
  ASSERT_TRUE(j["BannerIDS"].is_array());
  // The default unset entry is still written, so a list keeps its length on the way to JSON.
  EXPECT_EQ(j["BannerIDS"].size(), 1u);
  // Parsed values are compared, so spacing in the text does not matter.
  EXPECT_EQ(j["RewardVideoIDS"], nlohmann::ordered_json::parse(R"(["A", null, ""])"));

  const auto& l = j["AdLimitPara"];
  EXPECT_EQ(l["LimitLocationType"], 3);
  EXPECT_EQ(l["limitStrategy"]["start"],
            nlohmann::ordered_json::parse(R"({"hour": 7, "minute": 0})"));
  EXPECT_EQ(l["limitTime"],
            nlohmann::ordered_json::parse(
                R"({"year": 2024, "month": 1, "day": 1, "hour": 19, "minute": 0, "second": 0})"));
  // The nested object needs a check of its own, since the key list above covers only the outermost
  // level.
  std::vector<std::string> limitKeys;
  for (auto it = l.begin(); it != l.end(); ++it) limitKeys.push_back(it.key());
  EXPECT_EQ(limitKeys,
            (std::vector<std::string>{"BlackWhiteOpen", "HasTreasure", "LimitLocationOpen",
                                      "LimitLocationType", "LimitWorkingTimeOpen", "limitStrategy",
                                      "limitTime", "limitTime_treasure"}));
}

TEST(SelectedDates, AddDateStoresTheDayAsText) {
  SelectedDatesScriptObject dates;
  SerializableDateTime day(2024, 10, 1);
  // An hour that must not appear in the text but must survive in the stored date; both are checked
  // below.
  day.hour = 23;
  // The second argument ends up in DateInfo::type.
  dates.AddDate(day, 2);
  dates.AddDate(SerializableDateTime(2025, 2, 3), 0);
  ASSERT_EQ(dates.GetSelectedDates().size(), 2u);
  const DateInfo& first = dates.GetSelectedDates()[0];
  EXPECT_EQ(first.GetDateString(), "2024-10-01");
  EXPECT_EQ(first.type, 2);
  EXPECT_EQ(first.date.hour, 23);
  // Month and day are padded to two digits: 2025, 2, 3 becomes "2025-02-03".
  EXPECT_EQ(dates.GetSelectedDates()[1].GetDateString(), "2025-02-03");
  // The list itself, not a copy.
  EXPECT_EQ(&dates.GetSelectedDates(), &dates.selectedDates);

  DateInfo info;
  // Takes a date in spite of its name, and writes it as text into the record.
  info.SetDateFromString(SerializableDateTime(1999, 12, 31));
  EXPECT_EQ(info.GetDateString(), "1999-12-31");
  EXPECT_EQ(info.date.year, 0);  // the date itself is left alone
}

TEST(AdParamAssets, LoadFromFilesWithNamesNumbersAndUnsetEntries) {
  adstest::QuietLog quiet;
  eng::World world({SCOPESHOT_FIXTURES, 1});
  auto* params = world.assets().Load<AdParamScriptObject>("Params/Mixed");
  ASSERT_NE(params, nullptr) << quiet.log.Text();
  const AdParam* p = params->GetAdParam(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->platform, Platform::Android);  // written as "Rpk"
  EXPECT_EQ(p->ADLimitType, ADLimitType::Brask开关屏蔽);
  EXPECT_EQ(p->AdLimitPara.LimitLocationType, ADLocalEnum::大量地区屏蔽);
  // An unset entry and an empty text stay distinct when read from a file, just as they do when
  // written as JSON.
  EXPECT_EQ(p->BannerIDS, (std::vector<OptText>{"A", std::nullopt, ""}));
  EXPECT_FALSE(p->appID.has_value());
  EXPECT_EQ(p->AdLimitPara.limitTime.ToDateTime(), (LocalDateTime{2030, 5, 6, 7, 8, 9}));
  // Fields the file leaves out keep their defaults.
  EXPECT_EQ(p->PuryingAppID, "C583716246");
  // The default list with its single slot, not an empty list.
  EXPECT_EQ(p->RewardVideoIDS.size(), 1u);
  // The asset holds a second record, so loading must go on past the first.
  EXPECT_EQ(params->GetAdParam(1)->adName, "second");

  auto* dates = world.assets().Load<SelectedDatesScriptObject>("Params/Dates");
  ASSERT_NE(dates, nullptr) << quiet.log.Text();
  ASSERT_EQ(dates->GetSelectedDates().size(), 1u);
  EXPECT_EQ(dates->GetSelectedDates()[0].GetDateString(), "2024-10-01");
}

TEST(AdParamAssets, TheShippedParametersMakeAnApkBuildForTheStandInsChannel) {
  adstest::QuietLog quiet;
  eng::World world({SCOPESHOT_ASSETS, 1});
  auto* params = world.assets().Load<AdParamScriptObject>("广告参数SO");
  ASSERT_NE(params, nullptr) << quiet.log.Text();
  const AdParam* p = params->GetAdParam(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->platform, Platform::HuaweiApk);
  EXPECT_EQ(desktop::NativeStandInConfig{}.channel, PlatformMessage::PLATFORM_HUAWEI);
  EXPECT_FALSE(p->BannerIDS.empty());
  EXPECT_FALSE(p->RewardVideoIDS.empty());
  // For the special dates it is enough that the asset loads as its type; their content is not
  // checked.
  EXPECT_NE(world.assets().Load<SelectedDatesScriptObject>("特殊屏蔽SO"), nullptr)
      << quiet.log.Text();
}

}  // namespace
