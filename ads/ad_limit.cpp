/*
 * Decides whether adverts may be shown by testing the clock, the calendar and a looked-up city
 * against settings taken from the first parameter record. The base OnInit fills per-World static
 * fields, the checks read them on each call, and the location routine later raises the flags that
 * the city check reads. NomalADLimit joins the checks into its three answers. ResetRunState has to
 * run before OnInit, because OnInit leaves the lookup flags alone and may return early.
 */
#include "ads/ad_limit.h"

#include <ctime>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "engine/settings/settings.h"

namespace QVN::ADFrame {

ENGINE_REGISTER_QUALIFIED(ADLimit, "QVN.ADFrame.ADLimit")
ENGINE_REGISTER_QUALIFIED(NomalADLimit, "QVN.ADFrame.NomalADLimit")

namespace {

const eng::Setting<std::string> kIpLocationUrl{
    "ads.ip_location_url", "http://127.0.0.1:18080",
    "scheme and host of the IP-location service (its path /getIp is added)"};

// The month is checked before it indexes the table. February has 29 days in the table and is cut
// to 28 outside leap years, so 29 February 1900 fails (divisible by 100, not by 400) and 29
// February 2000 passes.
bool IsCalendarDate(const LocalDateTime& d) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  const int days = d.month == 2 && !leap ? 28 : kDays[d.month - 1];
  return d.day <= days && d.hour >= 0 && d.hour < 24 && d.minute >= 0 && d.minute < 60 &&
         d.second >= 0 && d.second < 60;
}

// Without a current World a temporary clock answers, so reading the time does not depend on one.
eng::WallClock::Civil NowCivil() {
  if (eng::World* w = eng::World::Current()) return w->wallClock().NowCivil();
  return eng::WallClock().NowCivil();
}

}  // namespace

void ADLimit::Reflect(eng::TypeBuilder<ADLimit>&) {}
void NomalADLimit::Reflect(eng::TypeBuilder<NomalADLimit>&) {}

const std::map<ADLocalEnum, std::vector<std::string>>& ADLimit::limitLocationDict() {
  // Entries are matched as plain substrings. 石家庄 without a suffix also matches 石家庄市, and 广东省
  // matches a reply that names the province, whatever the city.
  static const std::map<ADLocalEnum, std::vector<std::string>> dict = {
      {ADLocalEnum::少量地区屏蔽, {"北京市", "东莞市", "深圳市", "上海市", "厦门市", "广州市"}},
      {ADLocalEnum::少量地区屏蔽加部分屏蔽,
       {"北京市", "东莞市", "深圳市", "上海市", "厦门市", "广州市", "长沙市", "武汉市", "杭州市",
        "南京市"}},
      {ADLocalEnum::大量地区屏蔽,
       {"襄阳市", "石家庄", "太原市", "沈阳市", "长春市", "哈尔滨市", "南京市", "杭州市",
        "合肥市", "福州市", "南昌市", "济南市", "郑州市", "长沙市",   "武汉市", "海口市",
        "成都市", "贵阳市", "昆明市", "西安市", "兰州市", "西宁市",   "北京市", "天津市",
        "上海市", "重庆市", "大连市", "厦门市", "青岛市", "广东省"}},
  };
  return dict;
}

// The lookup flags are reset here and not in OnInit; without this, a match found by an earlier
// strategy in the same World would go on blocking. Setting both moments to now makes the date
// checks false, since they need a strictly later moment.
void ADLimit::ResetRunState() {
  HasTreasure = false;
  LimitLocationOpen = false;
  LimitWorkingTimeOpen = false;
  limitTime = Now();
  limitTime_treasure = Now();
  limit_start = time_h_m();
  limit_end = time_h_m();
  limitLocaltionType = ADLocalEnum::少量地区屏蔽;
  selectedDatesSO.reset();
  isAdInit = false;
  isLimitLocation = false;
}

void ADLimit::OnInit(const AdParamScriptObject* _param,
                     const SelectedDatesScriptObject* _selectedParam) {
  // Stored before the record is looked up, so the special dates count even when OnInit returns
  // early. The handle needs a non-const pointer, though the dates are only read in this class.
  selectedDatesSO = const_cast<SelectedDatesScriptObject*>(_selectedParam);
  const AdParam* p = _param ? _param->GetAdParam(0) : nullptr;
  if (!p) return;
  eng::log::Info(ToJson(*p));
  const AdLimitPara& l = p->AdLimitPara;
  // These are copies, so a later change to the record has no effect on the checks until OnInit
  // runs again.
  HasTreasure = l.HasTreasure;
  LimitLocationOpen = l.LimitLocationOpen;
  LimitWorkingTimeOpen = l.LimitWorkingTimeOpen;
  limitTime = l.limitTime.ToDateTime();
  limitTime_treasure = l.limitTime_treasure.ToDateTime();
  limit_start = l.limitStrategy.start;
  limit_end = l.limitStrategy.end;
  limitLocaltionType = l.LimitLocationType;
  // A moment that is not a calendar date blocks nothing.
  if (!IsCalendarDate(limitTime))
    eng::log::Warning("QVN_AD_Frame limitTime is not a calendar date; it blocks nothing");
}

LocalDateTime ADLimit::Now() {
  const eng::WallClock::Civil c = NowCivil();
  return {c.year, c.month, c.day, c.hour, c.minute, c.second};
}

long ADLimit::ToUnixEpochDate(const LocalDateTime& d) {
  // The smallest long is never later than now, so an impossible date makes the date checks answer
  // false.
  if (!IsCalendarDate(d)) return std::numeric_limits<long>::min();
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0: June 2024 becomes 124 and 5.
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = d.hour;
  tm.tm_min = d.minute;
  tm.tm_sec = d.second;
  // -1 lets mktime work out whether daylight saving applies on that date; a fixed value could
  // shift the result by an hour.
  tm.tm_isdst = -1;
  return static_cast<long>(std::mktime(&tm));
}

bool ADLimit::IsLimitTime() const {
  // Equal seconds count as passed, so the block ends exactly at limitTime.
  if (ToUnixEpochDate(limitTime) <= ToUnixEpochDate(Now())) return false;
  eng::log::Info("QVN_AD_Frame - NormalDate");
  return true;
}

bool ADLimit::IsLimitOver_treasure() const {
  if (ToUnixEpochDate(limitTime_treasure) <= ToUnixEpochDate(Now())) return false;
  eng::log::Info("QVN_AD_Frame - NormalDate");
  return true;
}

bool ADLimit::IsWorkingDay() {
  const int weekday = NowCivil().weekday;  // 0 = Sunday
  return weekday >= 1 && weekday <= 5;
}

// With a window of 9:30 to 18:15, 9:00 is inside, 18:15 is inside and 18:16 is outside. Both ends
// must lie in the same day: a window from 22 to 6 contains no hour.
bool ADLimit::IsWorkingHour() {
  const eng::WallClock::Civil c = NowCivil();
  if (c.hour < limit_start->hour) return false;
  if (c.hour < limit_end->hour) return true;
  if (c.hour != limit_end->hour) return false;
  return c.minute <= limit_end->minute;
}

bool ADLimit::IsWorkingTime() {
  if (!(LimitWorkingTimeOpen && IsWorkingHour() && IsWorkingDay())) return false;
  eng::log::Info("QVN_AD_Frame - Time");
  return true;
}

bool ADLimit::IsLimitLocation() {
  if (!LimitLocationOpen) return false;
  if (isLimitLocation) eng::log::Info("QVN_AD_Frame - Pos");
  // GetLocationAndCheckLimit raises this flag just on a successful reply, so a pending or failed
  // lookup blocks adverts instead of letting them through.
  if (!isAdInit) {
    eng::log::Warning("广告初始化失败");
    return true;
  }
  return isLimitLocation;
}

int ADLimit::TodayEnforceAdType() {
  const SelectedDatesScriptObject* dates = selectedDatesSO.get();
  if (!dates) return 0;
  const eng::WallClock::Civil today = NowCivil();
  for (const DateInfo& d : dates->GetSelectedDates()) {
    if (d.date.year != today.year || d.date.month != today.month || d.date.day != today.day)
      continue;
    // Type 0 does not end the search: entries for today with types 0 and then 2 give 2.
    if (d.type == 0) continue;
    eng::log::Info(" AD - Special Date" + std::to_string(d.type));
    return d.type;
  }
  return 0;
}

std::string ADLimit::LocationUrl() const {
  const eng::Settings* s = world().service<eng::Settings>();
  // Without a settings service the default declared with the setting is used.
  return (s ? s->Get(kIpLocationUrl) : kIpLocationUrl.defaultValue()) + "/getIp";
}

bool ADLimit::CheckLimitLocalition() {
  if (!LimitLocationOpen) return false;
  // This condition also holds while a request is still pending. The value returned below is the
  // match known at that moment; a later reply shows only through isLimitLocation.
  if (!isAdInit && !isLimitLocation)
    eng::StartRoutine(this, GetLocationAndCheckLimit(LocationUrl()), "GetLocationAndCheckLimit");
  return isLimitLocation;
}

// The address is taken by value because the routine can outlive the temporary string its caller
// passes; a reference would dangle after the first wait.
eng::Routine ADLimit::GetLocationAndCheckLimit(std::string jsonUrl) {
  eng::Http* http = world().service<eng::Http>();
  if (!http) {
    eng::log::Error("QVN_AD_Frame 没有HTTP服务，无法查询位置：" + jsonUrl);
    co_return;
  }
  std::shared_ptr<eng::HttpRequest> request = http->Get(jsonUrl);
  co_await request;
  // Leaving here keeps isAdInit false, so the city check goes on blocking; nothing in this routine
  // tries again.
  if (request->result() != eng::HttpResult::Success) {
    eng::log::Error(eng::log::Excerpt(request->error()));
    co_return;
  }
  // There is no wait between setting the two flags, so a check on the main thread cannot see an
  // answered lookup without its match result.
  isAdInit = true;
  if (MatchesLimitedCity(request->body(), limitLocaltionType)) isLimitLocation = true;
}

bool ADLimit::MatchesLimitedCity(std::string_view body, ADLocalEnum listType) {
  auto list = limitLocationDict().find(listType);
  if (list == limitLocationDict().end()) return false;
  for (const std::string& city : list->second)
    if (body.find(city) != std::string_view::npos) return true;
  return false;
}

// NomalADLimit -----------------------------------------------------------------------------------

void NomalADLimit::OnInit(const AdParamScriptObject* _param,
                          const SelectedDatesScriptObject* _selectedParam) {
  // The base must run first: it sets LimitLocationOpen, without which the lookup does not start,
  // and the list type used to judge the reply.
  ADLimit::OnInit(_param, _selectedParam);
  CheckLimitLocalition();
}

bool NomalADLimit::CanShowBanner() const {
  return !IsLimitTime() && !IsWorkingTime() && !IsLimitLocation();
}

bool NomalADLimit::CanShowOtherNative() const {
  return !IsLimitTime() && !IsWorkingTime() && !IsLimitLocation();
}

bool NomalADLimit::CanShowTreasure() const {
  // HasTreasure is tested first, so a run without treasure adverts logs no blocking reason here.
  return HasTreasure && !IsLimitTime() && !IsWorkingTime() && !IsLimitLocation();
}

// Query values -----------------------------------------------------------------------------------

std::string EncodeQueryValue(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  // Unsigned bytes matter: a negative char would index outside kHex. The UTF-8 bytes of 京 become
  // %E4%BA%AC, and a space becomes %20, not a plus sign.
  for (const unsigned char c : value) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace QVN::ADFrame
