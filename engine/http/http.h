#pragma once
/// HTTP GET requests on libcurl's multi interface, polled from the frame loop.
///
///   std::shared_ptr<eng::HttpRequest> req = world.service<eng::Http>()->Get(url);
///   co_await req;                                   // inside a waiting routine
///   if (req->result() == eng::HttpResult::Success) Use(req->body());
///   else eng::log::Error(req->error());
///
/// - A request starts when it is made and makes progress only in Phase::Polling of each frame
///   (no threads of ours); it completes there, so routines waiting on it resume in the same
///   phase. It never blocks the frame.
/// - The result tells success, a network error (no connection, refused, reset, TLS failure,
///   time-out) and an HTTP error status (400 and above) apart, with the error text, the status
///   code and the body.
/// - HTTPS verifies the server's certificate and host name. Only http and https are spoken,
///   also after redirects.
/// - Every request is bounded: a connect time-out (setting http.connect_timeout_seconds, 10 s),
///   a whole-request time-out (http.timeout_seconds, 30 s) and a cap on the decoded body
///   (http.max_body_bytes, 1 MiB; the bytes after gzip, deflate, brotli or zstd decoding, so a
///   small compressed reply cannot grow past it). Each can be changed per request. Crossing one
///   ends the request with a ConnectionError whose text gives the reason ("Timeout was
///   reached: ...", "Response body exceeds the limit of 1048576 bytes"). Settings are read when
///   a request is made, from the World's Settings service (defaults without one).
/// - A request can be cancelled; releasing the last reference to an unfinished request cancels
///   it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace eng {

class Http;

enum class HttpResult {
  InProgress,
  Success,
  /// No answer from the server: name lookup, connection, TLS, time-out, a broken transfer, a
  /// body larger than the request's cap.
  ConnectionError,
  /// The server answered with an HTTP error status (400 and above).
  ProtocolError,
  /// Cancelled before it completed (also when the HTTP service stops).
  Cancelled,
};

/// "Success", "ConnectionError", ...
const char* HttpResultName(HttpResult r);

struct HttpRequestOptions {
  /// Whole-request limit in real seconds (at least 0.001: there is no unlimited request);
  /// unset: setting http.timeout_seconds (30).
  std::optional<double> timeoutSeconds;
  /// Limit for making the connection (with TLS) in real seconds (at least 0.001); unset:
  /// setting http.connect_timeout_seconds (10).
  std::optional<double> connectTimeoutSeconds;
  /// Most bytes of decoded body accepted (at least 1); unset: setting http.max_body_bytes
  /// (1 MiB).
  std::optional<long long> maxBodyBytes;
  /// A PEM file of certificates trusted in addition to the system's (a test server's own).
  std::string caFile;
  /// Extra request headers, "Name: value".
  std::vector<std::string> headers;
  /// Redirects followed at most.
  int maxRedirects = 10;
};

/// One GET request. Made by `Http::Get`, held through a shared_ptr (a waiting routine keeps it
/// while it waits on it).
class HttpRequest {
 public:
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  const std::string& url() const { return url_; }
  /// True once it has completed, failed or been cancelled.
  bool isDone() const { return result_ != HttpResult::InProgress; }
  HttpResult result() const { return result_; }
  /// True when done with anything but success.
  bool failed() const { return isDone() && result_ != HttpResult::Success; }
  /// The HTTP status of the last response (0 when none arrived).
  long responseCode() const { return status_; }
  /// The response body received so far (the whole body once done); never longer than the
  /// request's cap.
  const std::string& body() const { return body_; }
  /// Empty on success; otherwise what went wrong, e.g. "HTTP/1.1 404 Not Found" or
  /// "Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server".
  const std::string& error() const { return error_; }
  /// Stops an unfinished request (result Cancelled, error "Request aborted"). No effect once
  /// done.
  void Cancel();

 private:
  friend class Http;
  HttpRequest(Http* owner, std::string url);
  void Finish(HttpResult r, std::string error);
  void Release();
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);

  Http* owner_;
  std::string url_;
  void* easy_ = nullptr;     // CURL*
  void* headers_ = nullptr;  // curl_slist*
  HttpResult result_ = HttpResult::InProgress;
  long status_ = 0;
  std::string statusLine_;
  std::string body_;
  long long maxBodyBytes_ = 0;
  bool bodyTooLarge_ = false;
  std::string error_;
  std::vector<char> errorBuffer_;
};

/// The engine service that runs every HTTP request of a World.
class Http final : public Service {
 public:
  explicit Http(World& world);
  ~Http() override;
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  /// Starts a GET of `url`. Always returns a request; one that cannot start (a malformed
  /// address, an unsupported scheme) is already done with a ConnectionError.
  std::shared_ptr<HttpRequest> Get(std::string url, const HttpRequestOptions& options = {});

  /// Requests still in progress.
  int activeCount() const { return static_cast<int>(active_.size()); }

  void OnPhase(Phase phase) override;
  /// Lets the transfers move on now (Phase::Polling does this every frame).
  void Poll();

  World& world() const { return world_; }

 private:
  friend class HttpRequest;
  void Detach(HttpRequest* r);

  World& world_;
  void* multi_ = nullptr;  // CURLM*
  std::vector<HttpRequest*> active_;
};

}  // namespace eng
