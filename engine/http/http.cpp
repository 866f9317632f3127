/*
 * Runs HTTP GET transfers through one libcurl multi handle without blocking. Get configures an
 * easy handle, adds it to the multi handle and lists the request in active_. Each Poll then
 * advances the transfers, during which libcurl calls OnBody and OnHeader to fill the request, and
 * turns finished transfers into a result through Finish. active_ holds plain pointers, so a
 * request must leave the list before it is destroyed; Release does this on completion,
 * cancellation and destruction alike.
 */
#include "engine/http/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/settings/settings.h"

namespace eng {

namespace {
const Setting<float> kConnectTimeout{
    "http.connect_timeout_seconds",
    10.0f,
    "seconds an HTTP request may take to connect (with TLS) before it fails",
    {.min = 0.01, .max = 3600}};
const Setting<float> kTimeout{"http.timeout_seconds",
                              30.0f,
                              "seconds a whole HTTP request may take before it fails",
                              {.min = 0.01, .max = 86400}};
const Setting<int> kMaxBody{"http.max_body_bytes",
                            1 << 20,
                            "most bytes of decoded body an HTTP reply may have before it fails",
                            {.min = 1, .max = 1 << 30}};

// The lower bound matters because libcurl reads a time-out of 0 as "not set" rather than "at
// once": 0.0004 s gives 0.4, which would truncate to 0, and becomes 1 ms instead. The upper bound,
// 86400000, still fits a 32-bit long.
long Milliseconds(double seconds) {
  return static_cast<long>(std::clamp(seconds * 1000.0, 1.0, 86400.0 * 1000.0));
}

void GlobalInit() {
  // A function-local static runs its initialiser once, even with several Http services.
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

std::string TrimLine(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
    s.remove_suffix(1);
  return std::string(s);
}
}  // namespace

const char* HttpResultName(HttpResult r) {
  switch (r) {
    case HttpResult::InProgress:
      return "InProgress";
    case HttpResult::Success:
      return "Success";
    case HttpResult::ConnectionError:
      return "ConnectionError";
    case HttpResult::ProtocolError:
      return "ProtocolError";
    case HttpResult::Cancelled:
      return "Cancelled";
  }
  return "?";
}

// HttpRequest -------------------------------------------------------------------------------------

HttpRequest::HttpRequest(Http* owner, std::string url)
    : owner_(owner), url_(std::move(url)), errorBuffer_(CURL_ERROR_SIZE + 1, '\0') {}

HttpRequest::~HttpRequest() {
  Release();
}

// libcurl calls this with each decoded piece of the body. body_ never grows past maxBodyBytes_, so
// the subtraction for `room` cannot wrap. With a cap of 10 and 8 bytes held, a piece of 5 leaves
// room for 2: those are kept and the return of 0, unequal to 5, ends the transfer.
size_t HttpRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* r = static_cast<HttpRequest*>(self);
  const size_t n = size * count;
  const size_t room = static_cast<size_t>(r->maxBodyBytes_) - r->body_.size();
  if (n > room) {
    // Keep what fits and stop the transfer: libcurl fails it with a write error, which Poll
    // reports as the cap.
    r->body_.append(data, room);
    r->bodyTooLarge_ = true;
    return 0;
  }
  r->body_.append(data, n);
  return n;
}

size_t HttpRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* r = static_cast<HttpRequest*>(self);
  std::string_view line(data, size * count);
  // Every response of the transfer (redirects, interim responses) starts with its status
  // line; the last one is the one that counts.
  if (line.starts_with("HTTP/")) r->statusLine_ = TrimLine(line);
  // Returning fewer bytes than were given would make libcurl fail the transfer.
  return size * count;
}

void HttpRequest::Cancel() {
  // Keeps the result of a completed request from being overwritten.
  if (isDone()) return;
  Finish(HttpResult::Cancelled, "Request aborted");
}

void HttpRequest::Finish(HttpResult r, std::string error) {
  result_ = r;
  error_ = std::move(error);
  Release();
}

// Can run more than once, as after Finish and again in the destructor: each pointer is cleared
// once dealt with. The easy handle leaves the multi handle before its cleanup, and the header list
// is freed last because the easy handle refers to it. With owner_ cleared, the request no longer
// touches the service and may outlive it.
void HttpRequest::Release() {
  if (easy_) {
    if (owner_) curl_multi_remove_handle(static_cast<CURLM*>(owner_->multi_), easy_);
    curl_easy_cleanup(static_cast<CURL*>(easy_));
    easy_ = nullptr;
  }
  if (headers_) {
    curl_slist_free_all(static_cast<curl_slist*>(headers_));
    headers_ = nullptr;
  }
  if (owner_) {
    owner_->Detach(this);
    owner_ = nullptr;
  }
}

// Http ----------------------------------------------------------------------------------------------

Http::Http(World& world) : world_(world) {
  GlobalInit();
  multi_ = curl_multi_init();
}

Http::~Http() {
  // Whoever still holds a request sees it cancelled; the requests outlive the service safely.
  std::vector<HttpRequest*> left = active_;
  // Walks a copy because Finish reaches Detach, which erases from active_. This also takes every
  // easy handle out before the multi handle is cleaned up.
  for (HttpRequest* r : left) r->Finish(HttpResult::Cancelled, "Request aborted");
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<HttpRequest> Http::Get(std::string url, const HttpRequestOptions& options) {
  std::shared_ptr<HttpRequest> r(new HttpRequest(this, std::move(url)));
  const Settings* settings = world_.service<Settings>();
  auto setting = [settings](const auto& s) {
    return settings ? settings->Get(s) : s.defaultValue();
  };
  // A cap below 1 becomes 1, so the cast to size_t in OnBody never sees a negative number.
  r->maxBodyBytes_ = std::max(1LL, options.maxBodyBytes.value_or(setting(kMaxBody)));
  CURL* easy = curl_easy_init();
  if (!easy || !multi_) {
    if (easy) curl_easy_cleanup(easy);
    // Without an owner, Release has no multi handle or list entry to undo.
    r->owner_ = nullptr;
    r->result_ = HttpResult::ConnectionError;
    r->error_ = "HTTP client unavailable";
    return r;
  }
  r->easy_ = easy;
  curl_easy_setopt(easy, CURLOPT_URL, r->url_.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  // Lets Poll find the request that belongs to a finished easy handle.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, r.get());
  // libcurl keeps this pointer, so the buffer has to live as long as the easy handle. It starts
  // zero-filled and reads as empty text if libcurl writes nothing.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorBuffer_.data());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, r.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, r.get());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
  // libcurl takes -1 as unlimited redirects, so negative values become 0. With 0, a 302 reply is
  // not followed and ends as Success with status 302.
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, options.maxRedirects)));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  if (!options.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                   Milliseconds(options.timeoutSeconds.value_or(setting(kTimeout))));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   Milliseconds(options.connectTimeoutSeconds.value_or(setting(kConnectTimeout))));
  curl_slist* headers = nullptr;
  for (const std::string& h : options.headers) headers = curl_slist_append(headers, h.c_str());
  if (headers) {
    r->headers_ = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  }
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    r->owner_ = nullptr;  // never added: nothing to detach
    curl_easy_cleanup(easy);
    r->easy_ = nullptr;
    // Still needed after the manual cleanup above: it sets the result and frees the header list.
    r->Finish(HttpResult::ConnectionError, "HTTP client could not start the request");
    return r;
  }
  // The list does not own the request. If the caller drops the last shared_ptr, the destructor
  // removes this entry and ends the transfer.
  active_.push_back(r.get());
  return r;
}

void Http::Detach(HttpRequest* r) {
  std::erase(active_, r);
}

void Http::OnPhase(Phase phase) {
  if (phase == Phase::Polling) Poll();
}

void Http::Poll() {
  if (active_.empty()) return;
  CURLM* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    // Copied out first, since the message is no longer valid once Finish removes the easy handle.
    const CURLcode code = msg->data.result;
    char* priv = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
    auto* r = reinterpret_cast<HttpRequest*>(priv);
    if (!r || std::find(active_.begin(), active_.end(), r) == active_.end()) continue;
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      r->status_ = status;
      // An error status is still a completed transfer for libcurl, so the body of a 404 reply
      // stays readable.
      if (status >= 400) {
        std::string text =
            r->statusLine_.empty() ? "HTTP " + std::to_string(status) : r->statusLine_;
        r->Finish(HttpResult::ProtocolError, std::move(text));
      } else {
        r->Finish(HttpResult::Success, {});
      }
    } else {
      long status = 0;
      // A transfer can break after its headers arrived: a time-out midway through a 200 reply
      // gives ConnectionError with status 200.
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      r->status_ = status;
      std::string text = r->errorBuffer_.data();
      // Tested first because libcurl reports the stop made by OnBody only as a general write
      // error.
      if (r->bodyTooLarge_)
        text = "Response body exceeds the limit of " + std::to_string(r->maxBodyBytes_) + " bytes";
      else if (text.empty())
        text = curl_easy_strerror(code);
      else if (code == CURLE_OPERATION_TIMEDOUT)
        text = std::string(curl_easy_strerror(code)) + ": " + text;
      r->Finish(HttpResult::ConnectionError, std::move(text));
    }
  }
}

}  // namespace eng
