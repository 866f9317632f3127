/*
 * Asks a remote service for a switch reply and keeps the two digits found in it in class-wide
 * fields, one set per strategy and World. Each strategy's Address joins settings and the two keys
 * into a URL, so OnInit must have copied the keys before it is called. The shared MyHttpGet waits
 * for the answer, and ParseSwitchReply picks one segment and reads its digits. Fields are written
 * back only after a successful request, so until then the checks work from the start level.
 */
#include "ads/switch_limits.h"

#include <charconv>
#include <string_view>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "engine/settings/settings.h"

ENGINE_REGISTER(BraskADLimit)
ENGINE_REGISTER(DorsaAdLimit)
ENGINE_REGISTER(KenmuAdLimit)

namespace {

const eng::Setting<std::string> kSwitchUrl{
    "ads.switch_url", "http://127.0.0.1:18080",
    "scheme and host of the remote switch service (its path /tools/BraskSwitch is added)"};
const eng::Setting<std::string> kParamsHost{
    "ads.params_host", "http://127.0.0.1",
    "scheme and host of the params service (the port and /api/index/params are added)"};
const eng::Setting<int> kParamsPort{
    "ads.params_port", 15855, "port of the params service", {.min = 1, .max = 65535}};

template <class T>
T Get(const eng::World& world, const eng::Setting<T>& s) {
  // A World without a Settings service gets the declared default, so an address can be built
  // either way.
  const eng::Settings* settings = world.service<eng::Settings>();
  return settings ? settings->Get(s) : s.defaultValue();
}

/// A decimal integer with an optional sign and blanks around it; 0 when it is not one.
int ReadIndex(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Line ends are stripped as well, so an index at the end of a body, such as "1\r\n", still reads
  // as 1.
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Requires the whole text to be the number: "2x", an empty text and a value too large for int
  // all give 0, which selects the first segment.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

/// Reads the digit right after the first `key` in `segment` into `out`. False when `key` is
/// the end of the segment (parsing stops there).
bool ReadDigitAfter(std::string_view segment, std::string_view key, int& out,
                    const char* logPrefix) {
  // The offset of 2 below relies on two-character keys. In "GG3GD1", "GG" is at 0 and its digit at
  // 2; "GD" is at 3 and its digit at 5. A missing key counts as success and leaves `out` alone.
  const size_t at = segment.find(key);
  if (at == std::string::npos) return true;
  if (at + 2 >= segment.size()) return false;
  // Takes a single character, so "GG12" gives 1; a non-digit leaves `out` unchanged and parsing
  // goes on.
  const char c = segment[at + 2];
  if (c >= '0' && c <= '9') {
    out = c - '0';
    eng::log::Info(logPrefix + std::to_string(out));
  }
  return true;
}

}  // namespace

void ParseSwitchReply(std::string_view body, SwitchReply& values) {
  // Read in place: a reply may be large, and only one segment of it matters.
  const size_t amp = body.find('&');
  const std::string_view segments = body.substr(0, amp);
  int index = 0;
  if (amp != std::string_view::npos) {
    const std::string_view after = body.substr(amp + 1);
    index = ReadIndex(after.substr(0, after.find('&')));
  }
  // A negative index would skip the loop below and select the first segment; returning here makes
  // it select nothing.
  if (index < 0) return;
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const size_t hash = segments.find('#', start);
    // The index lies past the last segment, so no value changes.
    if (hash == std::string_view::npos) return;
    start = hash + 1;
  }
  // For "GG1#GG3GD2&1" the index is 1, the '#' is at 3 and `start` becomes 4; with no further '#',
  // the segment is "GG3GD2", giving 3 and 2.
  const size_t end = segments.find('#', start);
  const std::string_view segment =
      segments.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  if (!ReadDigitAfter(segment, "GG", values.getGGType, "getGGType: ")) return;
  ReadDigitAfter(segment, "GD", values.GD, "GD: ");
}

// The URL is taken by value so that the coroutine owns its text; OnInit passes a temporary.
template <class Derived>
eng::Routine ADSwitchLimit<Derived>::MyHttpGet(std::string url) {
  eng::World& w = world();
  eng::Http* http = w.service<eng::Http>();
  if (!http) {
    eng::log::Error("请求错误: no HTTP service for " + url);
    co_return;
  }
  std::shared_ptr<eng::HttpRequest> request = http->Get(url);
  co_await request;
  if (request->result() != eng::HttpResult::Success) {
    eng::log::Error("请求错误: " + eng::log::Excerpt(request->error()));
    co_return;
  }
  eng::log::Info("请求返回: " + eng::log::Excerpt(request->body()));
  // Starts from the current values, so a digit absent from the reply is written back unchanged.
  SwitchReply values{getGGType, GD};
  ParseSwitchReply(request->body(), values);
  getGGType = values.getGGType;
  GD = values.GD;
}

// The body of MyHttpGet is visible only in this file, while the header's OnInit calls it. Each new
// strategy needs a line here or it will not link.
template class ADSwitchLimit<BraskADLimit>;
template class ADSwitchLimit<DorsaAdLimit>;
template class ADSwitchLimit<KenmuAdLimit>;

void BraskADLimit::Reflect(eng::TypeBuilder<BraskADLimit>&) {}
void DorsaAdLimit::Reflect(eng::TypeBuilder<DorsaAdLimit>&) {}
void KenmuAdLimit::Reflect(eng::TypeBuilder<KenmuAdLimit>&) {}

std::string BraskADLimit::Address() const {
  return Get(world(), kSwitchUrl) +
         "/tools/BraskSwitch?QDZ_PKG=" + QVN::ADFrame::EncodeQueryValue(QDZ_PKG) +
         "&Changle=" + QVN::ADFrame::EncodeQueryValue(Changle);
}

// The text matches BraskADLimit's, but the keys here are the separate copies in
// ADSwitchLimit<DorsaAdLimit>.
std::string DorsaAdLimit::Address() const {
  return Get(world(), kSwitchUrl) +
         "/tools/BraskSwitch?QDZ_PKG=" + QVN::ADFrame::EncodeQueryValue(QDZ_PKG) +
         "&Changle=" + QVN::ADFrame::EncodeQueryValue(Changle);
}

// The port is always appended, so the host setting must not carry one of its own.
std::string KenmuAdLimit::Address() const {
  return Get(world(), kParamsHost) + ":" + std::to_string(Get(world(), kParamsPort)) +
         "/api/index/params?pkm=" + QVN::ADFrame::EncodeQueryValue(QDZ_PKG) +
         "&canshu=" + QVN::ADFrame::EncodeQueryValue(Changle) + "&url=new&yys=yd";
}
