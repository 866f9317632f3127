/*
 * Registers the start-up data types with the engine and finds the asset that carries them.
 * Components go through StartUpDataOf, which keeps the found source in their own field and turns
 * to LoadStartUpData only while that is unset.
 */
#include "platform/start_up_data.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"

namespace QVN::ADFrame {

ENGINE_REGISTER_QUALIFIED(StartUpDataSource, "QVN.ADFrame.StartUpDataSource")

namespace {
[[maybe_unused]] const bool kAgeNames = eng::RegisterEnum<Age>(
    "Age", {{"Age_8", Age::Age_8}, {"Age_12", Age::Age_12}, {"Age_16", Age::Age_16}});
}  // namespace

void StartUpDataSource::Reflect(eng::TypeBuilder<StartUpDataSource>&) {}

void StartAllData::Reflect(eng::TypeBuilder<StartAllData>& t) {
  t.Field("usingTextArea", &StartAllData::usingTextArea)
      .Field("YSCompany", &StartAllData::YSCompany)
      .Field("YSCompanyTextArea", &StartAllData::YSCompanyTextArea)
      .Field("company", &StartAllData::company)
      .Field("accession", &StartAllData::accession)
      .Field("age", &StartAllData::age);
}

StartUpDataSource* LoadStartUpData(eng::World& world) {
  std::string error;
  // The cast yields nullptr for a failed load as well as for another type, so one check covers
  // both.
  auto* source = dynamic_cast<StartUpDataSource*>(
      world.assets().LoadData(kAdParamAsset, &StartUpDataSource::StaticType(), error));
  if (!source) eng::log::Error("广告参数SO没找到");
  return source;
}

StartUpDataSource* StartUpDataOf(eng::World& world, eng::Ref<StartUpDataSource>& field) {
  // A failed load leaves the field unset, so the next call searches and logs again.
  if (!field) field = LoadStartUpData(world);
  return field.get();
}

}  // namespace QVN::ADFrame
