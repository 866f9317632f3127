#pragma once
/// The start-up data of a build: the texts and the age rating of the advice and privacy pages
/// (`StartAllData`, `Age`), and the data asset that holds them.
///
/// The values are part of the ad-parameter record, authored with the build in the asset
/// "广告参数SO" (the advertising layer's parameter asset, which derives from `StartUpDataSource`).
/// The start-up pages read them through this interface, so that they need nothing else of the
/// advertising side.

#include <string>

#include "engine/core/data_asset.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"

namespace eng {
class World;
}

namespace QVN::ADFrame {

/// Age rating shown on the advice pages.
enum class Age : int { Age_8 = 0, Age_12 = 1, Age_16 = 2 };

/// Texts and age rating of the privacy and advice pages.
struct StartAllData {
  /// Use `YSCompanyTextArea` as the whole privacy text instead of filling the template.
  bool usingTextArea = false;
  /// Company name put into the privacy text.
  std::string YSCompany = "苏州瞄准镜网络科技有限公司";
  /// Complete privacy text.
  std::string YSCompanyTextArea;
  /// Rights-holder line of the advice page.
  std::string company = "著作权人：苏州瞄准镜网络科技有限公司";
  /// Software-registration line of the advice page.
  std::string accession = "软著登记号：2024SR0000000";
  /// Age rating to show.
  Age age = Age::Age_12;

  static void Reflect(eng::TypeBuilder<StartAllData>& t);
};

/// A data asset that carries a build's start-up data (in its first record).
class StartUpDataSource : public eng::DataAsset {
  ENGINE_DATA_ASSET(StartUpDataSource, eng::DataAsset)

 public:
  /// The start-up data of the first record; nullptr when the asset has no record.
  virtual const StartAllData* FirstStartAllData() const = 0;
  /// The name of the first record's build platform ("OppoApk", "HuaweiApk", ...); empty when
  /// the asset has no record.
  virtual std::string FirstPlatformName() const = 0;
};

/// Resource name of the ad-parameter asset.
inline constexpr const char* kAdParamAsset = "广告参数SO";

/// The start-up data source "广告参数SO" of `world`; nullptr (the error "广告参数SO没找到"
/// logged) when it is missing or of another type.
StartUpDataSource* LoadStartUpData(eng::World& world);
/// The source a component names in `field`; when unset, "广告参数SO" (then kept in `field`).
/// nullptr (logged by LoadStartUpData) when there is none.
StartUpDataSource* StartUpDataOf(eng::World& world, eng::Ref<StartUpDataSource>& field);

}  // namespace QVN::ADFrame
