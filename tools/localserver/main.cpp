// localserver: a small HTTP server on 127.0.0.1 that plays the game's remote services for tests
// and local play: the start-up configuration file, the IP-location lookup, the remote switch,
// the params service and the reporting paths. Replies can be set per path while it runs; it
// records every request it receives.
//
// Usage: localserver [--port N] [--extra-port N]... [--port-file FILE] [--routes FILE]
//                    [--record FILE] [--tls-cert FILE --tls-key FILE]
//
// Control (same port, never recorded):
//   POST /__control/reply     {"path": "/getIp", "status": 200, "body": "...",
//                              "repeat": 1, "contentType": "text/plain"}  (or a list of them)
//                             optional members for misbehaving servers:
//                               "endless": true   the body (or 64 KiB of "x") sent again and
//                                                 again as chunks until the client goes away
//                               "gzipBombMegabytes": N   N MiB of zeros sent gzip-compressed
//                                                 (Content-Encoding: gzip), about 1 KiB per MiB
//                               "location": "URL" sent as the Location header (with a 3xx
//                                                 status, a redirect)
//   POST /__control/reset     restores the default replies and forgets the recorded requests
//   GET  /__control/requests  the recorded requests: [{"method", "path", "query", "target",
//                              "port"}]
//
// Limits: a /__control/reply body of at most 16 MiB; JSON nested at most 64 levels deep;
// "repeat" from 0 to 16777216; a reply body (after repeating) of at most 256 MiB; at most 1 GiB
// of replies held at once (each counted as its body and texts and 256 bytes); gzip bombs of at
// most 4096 MiB together in one request. A request past one is answered 400 with a line naming
// it and changes nothing. The bodies of other POST requests are read and dropped.
//
// The routes file holds an object {path: reply} with the same members as /__control/reply, and
// the same limits.

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::json;

// What one control request (or the routes file) can make the server hold.
constexpr size_t kMaxRequestBytes = 16 << 20;
constexpr int kMaxDepth = 64;
constexpr long long kMaxRepeat = 1 << 24;
constexpr size_t kMaxReplyBytes = 256 << 20;
constexpr size_t kMaxHeldBytes = size_t{1} << 30;
constexpr long long kMaxGzipMegabytes = 4096;  // of zeros, for all gzip bombs of one request

// One canned answer for a path. ParseReply starts from a fresh one, so these initial values are
// what a description gets for each member it leaves out.
struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
  /// Sent as chunks without end.
  bool endless = false;
  /// The body is gzip data, sent with Content-Encoding: gzip.
  bool gzip = false;
  // Empty means that no Location header is sent.
  std::string location;
};

/// `megabytes` MiB of zero bytes as one gzip stream; empty when zlib fails.
std::string GzipZeros(long megabytes) {
  // Zero-initialised, so zlib uses its own default allocator.
  z_stream z{};
  // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead of
  // its own. The browser-style Content-Encoding: gzip needs that wrapper.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  const std::string zeros(1 << 20, '\0');
  std::string out;
  char buffer[1 << 16];
  // One pass more than there are megabytes: the extra one brings no input and only finishes the
  // stream. For 2, passes 0 and 1 feed 1 MiB each and pass 2 writes the end.
  for (long i = 0; i < megabytes + 1; ++i) {
    const bool last = i == megabytes;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = last ? 0 : static_cast<uInt>(zeros.size());
    int rc = Z_OK;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) {
        deflateEnd(&z);
        return {};
      }
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
  }
  deflateEnd(&z);
  return out;
}

std::map<std::string, Reply> DefaultReplies() {
  const std::string json = "application/json; charset=utf-8";
  return {
      {"/qzvrplwd.txt", {200, R"({"oppo": true, "vivo": true, "hw": true})", json}},
      {"/getIp",
       {200,
        R"({"ip": "127.0.0.1", "pro": "江苏省", "city": "苏州市", "addr": "江苏省苏州市 本机"})",
        json}},
      {"/tools/BraskSwitch", {200, "GG3GD0", "text/plain; charset=utf-8"}},
      {"/api/index/params", {200, "GG3GD0", "text/plain; charset=utf-8"}},
      {"/api/", {200, R"({"code": 1, "status": 1})", json}},
      {"/api/index/huawei", {200, R"({"code": 1, "status": 1})", json}},
  };
}

/// What holding a reply costs the table: its body, its texts and a share for the entry itself.
size_t HeldCost(const std::string& path, const Reply& r, size_t bodyBytes) {
  return bodyBytes + path.size() + r.contentType.size() + r.location.size() + 256;
}

/// A reply as described: the body once and how often it repeats. Its size is known before
/// Build() makes the body, so a description can be refused before it costs memory.
struct ReplySpec {
  std::string path;
  Reply reply;  // its body is the part to repeat
  long long repeat = 1;

  size_t BodyBytes() const { return reply.body.size() * static_cast<size_t>(repeat); }
  size_t HeldBytes() const { return HeldCost(path, reply, BodyBytes()); }
  Reply Build() const {
    Reply out = reply;
    out.body.clear();
    out.body.reserve(BodyBytes());
    for (long long i = 0; i < repeat; ++i) out.body += reply.body;
    return out;
  }
};

class State {
 public:
  explicit State(std::map<std::string, Reply> defaults) : defaults_(std::move(defaults)) {
    replies_ = defaults_;
    held_ = HeldBy(replies_);
  }
  static size_t Held(const std::string& path, const Reply& r) {
    return HeldCost(path, r, r.body.size());
  }
  static size_t HeldBy(const std::map<std::string, Reply>& replies) {
    size_t held = 0;
    for (const auto& [path, r] : replies) held += Held(path, r);
    return held;
  }

  std::optional<Reply> Find(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = replies_.find(path);
    if (it == replies_.end()) return std::nullopt;
    return it->second;
  }
  /// Sets every reply of `batch` (built from its description), or none when the table would then
  /// hold more than kMaxHeldBytes; false with `error` set then.
  bool SetAll(std::vector<ReplySpec> batch, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::set<std::string_view> replaced;
    size_t held = held_;
    for (const ReplySpec& spec : batch) {
      if (replaced.insert(spec.path).second) {
        auto it = replies_.find(spec.path);
        if (it != replies_.end()) held -= Held(it->first, it->second);
      }
      held += spec.HeldBytes();
    }
    if (held > kMaxHeldBytes) {
      error = "the replies would hold more than 1 GiB together";
      return false;
    }
    for (const ReplySpec& spec : batch) {
      auto [it, added] = replies_.try_emplace(spec.path);
      if (!added) held_ -= Held(it->first, it->second);
      it->second = spec.Build();
      held_ += Held(it->first, it->second);
    }
    return true;
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_ = defaults_;
    held_ = HeldBy(replies_);
    records_ = Json::array();
  }
  void Record(Json entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (recordFile_) {
      *recordFile_ << entry.dump() << "\n";
      recordFile_->flush();
    }
    records_.push_back(std::move(entry));
  }
  Json Records() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }
  bool OpenRecordFile(const std::string& path) {
    recordFile_ = std::make_unique<std::ofstream>(path, std::ios::app);
    return static_cast<bool>(*recordFile_);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Reply> defaults_;
  std::map<std::string, Reply> replies_;
  size_t held_ = 0;  // HeldBy(replies_)
  Json records_ = Json::array();
  std::unique_ptr<std::ofstream> recordFile_;
};

/// `v` as a whole number from `min` to `max`: false for anything else, a number past the range
/// among them (a plain conversion would wrap it into the range).
bool WholeNumber(const Json& v, long long min, long long max, long long& out) {
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (max < 0 || u > static_cast<uint64_t>(max)) return false;
    out = static_cast<long long>(u);
  } else if (v.is_number_integer()) {
    out = v.get<int64_t>();
  } else {
    return false;
  }
  return out >= min && out <= max;
}

/// How deep lists and objects sit inside each other in JSON text (text in strings skipped);
/// counting stops one past `limit`.
int NestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) break;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

/// Parses JSON text nested at most kMaxDepth levels (the library copies and writes values by
/// recursion): false when it is not JSON, and with `error` set when it is nested deeper.
bool ParseJson(std::string_view text, Json& out, std::string& error) {
  if (NestingDepth(text, kMaxDepth) > kMaxDepth) {
    error = "JSON nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  out = Json::parse(text, nullptr, false);
  return !out.is_discarded();
}

/// Reads one reply description; false with `error` set when it is malformed or past a limit.
/// `gzipMegabytesLeft`: what the gzip bombs of the request may still take (each costs the time
/// to compress it).
bool ParseReply(const Json& j, ReplySpec& out, long long& gzipMegabytesLeft, std::string& error) {
  if (!j.is_object()) {
    error = "a reply must be an object";
    return false;
  }
  if (j.contains("path")) {
    if (!j["path"].is_string() || j["path"].get<std::string>().empty() ||
        j["path"].get<std::string>()[0] != '/') {
      error = "\"path\" must be text starting with /";
      return false;
    }
    out.path = j["path"].get<std::string>();
  }
  out.reply = Reply{};
  if (j.contains("status")) {
    long long status = 0;
    if (!WholeNumber(j["status"], 100, 599, status)) {
      error = "\"status\" must be an HTTP status code";
      return false;
    }
    out.reply.status = static_cast<int>(status);
  }
  if (j.contains("body")) {
    if (j["body"].is_string())
      out.reply.body = j["body"].get<std::string>();
    else
      out.reply.body = j["body"].dump();  // a JSON value is sent as its text
  }
  out.repeat = 1;
  if (j.contains("repeat") && !WholeNumber(j["repeat"], 0, kMaxRepeat, out.repeat)) {
    error = "\"repeat\" must be a whole number from 0 to " + std::to_string(kMaxRepeat);
    return false;
  }
  if (j.contains("contentType")) {
    if (!j["contentType"].is_string()) {
      error = "\"contentType\" must be text";
      return false;
    }
    out.reply.contentType = j["contentType"].get<std::string>();
  }
  if (j.contains("location")) {
    if (!j["location"].is_string()) {
      error = "\"location\" must be text";
      return false;
    }
    out.reply.location = j["location"].get<std::string>();
  }
  if (j.contains("endless")) {
    if (!j["endless"].is_boolean()) {
      error = "\"endless\" must be true or false";
      return false;
    }
    out.reply.endless = j["endless"].get<bool>();
  }
  if (j.contains("gzipBombMegabytes")) {
    long long megabytes = 0;
    if (!WholeNumber(j["gzipBombMegabytes"], 1, kMaxGzipMegabytes, megabytes)) {
      error = "\"gzipBombMegabytes\" must be a whole number from 1 to " +
              std::to_string(kMaxGzipMegabytes);
      return false;
    }
    if (megabytes > gzipMegabytesLeft) {
      error = "the gzip bombs would take more than " + std::to_string(kMaxGzipMegabytes) +
              " MiB together";
      return false;
    }
    gzipMegabytesLeft -= megabytes;
    // About 1 KiB of gzip data per MiB: it takes the place of the body, whatever its size.
    out.reply.body = GzipZeros(static_cast<long>(megabytes));
    out.repeat = 1;
    if (out.reply.body.empty()) {
      error = "zlib could not compress";
      return false;
    }
    out.reply.gzip = true;
    // Not a type the server compresses on its own.
    out.reply.contentType = "application/octet-stream";
    return true;
  }
  if (out.reply.endless && (out.reply.body.empty() || out.repeat == 0)) {
    out.reply.body.assign(64 << 10, 'x');
    out.repeat = 1;
  }
  // body × repeat, compared without overflow.
  const size_t unit = out.reply.body.size();
  if (unit > 0 && static_cast<size_t>(out.repeat) > kMaxReplyBytes / unit) {
    // The product fits 64 bits: the repeat is at most 2^24, the unit far below 2^40 bytes.
    std::ostringstream text;
    text << "the reply would be " << unit * static_cast<size_t>(out.repeat)
         << " bytes (\"body\" of " << unit << " bytes, \"repeat\" " << out.repeat
         << "), more than 256 MiB";
    error = text.str();
    return false;
  }
  return true;
}

/// Reads a request body through `read`, keeping at most `limit` bytes; false when it is longer.
/// A longer body is still read to its end (and dropped), so that the connection stays in step
/// for the reply and the next request.
bool ReadBody(const httplib::ContentReader& read, size_t limit, std::string& body) {
  bool fits = true;
  read([&](const char* data, size_t n) {
    if (fits && n <= limit - body.size()) {
      body.append(data, n);
    } else if (fits) {
      fits = false;
      std::string().swap(body);
    }
    return true;
  });
  return fits;
}

void Install(httplib::Server& server, State& state) {
  auto refuse = [](httplib::Response& res, const std::string& why) {
    res.status = 400;
    res.set_content(why, "text/plain");
  };
  // POST handlers read their bodies themselves: the library would keep any length in memory.
  server.Post("/__control/reply", [&state, refuse](const httplib::Request&, httplib::Response& res,
                                                   const httplib::ContentReader& read) {
    std::string body, error;
    if (!ReadBody(read, kMaxRequestBytes, body))
      return refuse(res, "the request body is larger than 16 MiB");
    Json j;
    if (!ParseJson(body, j, error)) return refuse(res, error.empty() ? "body is not JSON" : error);
    std::vector<ReplySpec> parsed;
    long long gzipMegabytesLeft = kMaxGzipMegabytes;
    auto add = [&](const Json& item) {
      ReplySpec spec;
      if (!ParseReply(item, spec, gzipMegabytesLeft, error)) return false;
      if (spec.path.empty()) {
        error = "a reply needs a \"path\"";
        return false;
      }
      parsed.push_back(std::move(spec));
      return true;
    };
    if (j.is_array()) {
      for (const Json& item : j)
        if (!add(item)) return refuse(res, error);
    } else if (!add(j)) {
      return refuse(res, error);
    }
    if (!state.SetAll(std::move(parsed), error)) return refuse(res, error);
    res.set_content("ok", "text/plain");
  });
  auto dropBody = [](const httplib::ContentReader& read) {
    read([](const char*, size_t) { return true; });
  };
  server.Post("/__control/reset",
              [&state, dropBody](const httplib::Request&, httplib::Response& res,
                                 const httplib::ContentReader& read) {
                dropBody(read);
                state.Reset();
                res.set_content("ok", "text/plain");
              });
  server.Get("/__control/requests", [&state](const httplib::Request&, httplib::Response& res) {
    res.set_content(state.Records().dump(), "application/json");
  });
  // Everything else is a service request: record it, then answer from the reply table.
  auto serve = [&state](const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind("/__control/", 0) == 0) {
      res.status = 404;
      res.set_content("unknown control request", "text/plain");
      return;
    }
    const size_t q = req.target.find('?');
    state.Record({{"method", req.method},
                  {"path", req.path},
                  {"query", q == std::string::npos ? "" : req.target.substr(q + 1)},
                  {"target", req.target},
                  {"port", req.local_port}});
    if (std::optional<Reply> r = state.Find(req.path)) {
      res.status = r->status;
      if (!r->location.empty()) res.set_header("Location", r->location);
      if (r->endless) {
        res.set_chunked_content_provider(r->contentType,
                                         [chunk = r->body](size_t, httplib::DataSink& sink) {
                                           return sink.write(chunk.data(), chunk.size());
                                         });
        return;
      }
      if (r->gzip) res.set_header("Content-Encoding", "gzip");
      res.set_content(r->body, r->contentType.c_str());
    } else {
      res.status = 404;
      res.set_content("not found", "text/plain");
    }
  };
  server.Get(".*", serve);
  server.Post(".*", [serve, dropBody](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& read) {
    dropBody(read);
    serve(req, res);
  });
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "Usage: %s [--port N] [--extra-port N]... [--port-file FILE] [--routes FILE]\n"
               "          [--record FILE] [--tls-cert FILE --tls-key FILE]\n"
               "Serves on 127.0.0.1 only. --port 0 picks a free port.\n"
               "Limits: a control request of 16 MiB, JSON 64 levels deep, \"repeat\" up to\n"
               "16777216, a reply of 256 MiB, 1 GiB of replies held, gzip bombs of 4096 MiB\n"
               "a request; past one a request is answered 400.\n",
               program);
  return 2;
}

// Accepts 0 to 65535 and leaves `out` alone on failure. "80x" fails because parsing stops at the
// "x"; an empty string needs its own test, since strtol reads it as 0 with nothing left over.
bool ParsePort(const char* s, int& out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!*s || *end || v < 0 || v > 65535) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 18080;
  std::vector<int> extraPorts;
  std::string portFile, routesFile, recordFile, tlsCert, tlsKey;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--help" || a == "-h") {
      Usage(argv[0]);
      return 0;
    } else if (a == "--port" && (v = next())) {
      if (!ParsePort(v, port)) return Usage(argv[0]);
    } else if (a == "--extra-port" && (v = next())) {
      int p = 0;
      if (!ParsePort(v, p) || p == 0) return Usage(argv[0]);
      extraPorts.push_back(p);
    } else if (a == "--port-file" && (v = next())) {
      portFile = v;
    } else if (a == "--routes" && (v = next())) {
      routesFile = v;
    } else if (a == "--record" && (v = next())) {
      recordFile = v;
    } else if (a == "--tls-cert" && (v = next())) {
      tlsCert = v;
    } else if (a == "--tls-key" && (v = next())) {
      tlsKey = v;
    } else {
      return Usage(argv[0]);
    }
  }
  if (tlsCert.empty() != tlsKey.empty()) return Usage(argv[0]);

  std::map<std::string, Reply> defaults = DefaultReplies();
  if (!routesFile.empty()) {
    std::ifstream in(routesFile);
    std::ostringstream text;
    text << in.rdbuf();
    Json j;
    std::string error;
    if (!in || !ParseJson(text.str(), j, error) || !j.is_object()) {
      std::fprintf(stderr, "localserver: %s is not a JSON object of replies%s%s\n",
                   routesFile.c_str(), error.empty() ? "" : ": ", error.c_str());
      return 3;
    }
    size_t held = 0;
    long long gzipMegabytesLeft = kMaxGzipMegabytes;
    for (auto& [path, item] : j.items()) {
      ReplySpec spec;
      spec.path = path;
      if (path.empty() || path[0] != '/' || !ParseReply(item, spec, gzipMegabytesLeft, error)) {
        std::fprintf(stderr, "localserver: %s: route \"%s\": %s\n", routesFile.c_str(),
                     path.c_str(), error.empty() ? "a path must start with /" : error.c_str());
        return 3;
      }
      held += spec.HeldBytes();
      if (held > kMaxHeldBytes) {
        std::fprintf(stderr, "localserver: %s: the replies would hold more than 1 GiB together\n",
                     routesFile.c_str());
        return 3;
      }
      defaults[path] = spec.Build();
    }
  }
  State state(std::move(defaults));
  if (!recordFile.empty() && !state.OpenRecordFile(recordFile)) {
    std::fprintf(stderr, "localserver: cannot write %s\n", recordFile.c_str());
    return 3;
  }

  auto make = [&]() -> std::unique_ptr<httplib::Server> {
    if (!tlsCert.empty()) {
      auto s = std::make_unique<httplib::SSLServer>(tlsCert.c_str(), tlsKey.c_str());
      if (!s->is_valid()) return nullptr;
      return s;
    }
    return std::make_unique<httplib::Server>();
  };
  std::vector<std::unique_ptr<httplib::Server>> servers;
  std::vector<int> bound;
  std::vector<int> wanted{port};
  wanted.insert(wanted.end(), extraPorts.begin(), extraPorts.end());
  for (int p : wanted) {
    std::unique_ptr<httplib::Server> s = make();
    if (!s) {
      std::fprintf(stderr, "localserver: cannot use the certificate %s and key %s\n",
                   tlsCert.c_str(), tlsKey.c_str());
      return 3;
    }
    Install(*s, state);
    int got =
        p == 0 ? s->bind_to_any_port("127.0.0.1") : (s->bind_to_port("127.0.0.1", p) ? p : -1);
    if (got <= 0) {
      std::fprintf(stderr, "localserver: cannot listen on 127.0.0.1:%d\n", p);
      return 4;
    }
    bound.push_back(got);
    servers.push_back(std::move(s));
  }

  const char* scheme = tlsCert.empty() ? "http" : "https";
  for (int p : bound) std::printf("localserver: listening on %s://127.0.0.1:%d\n", scheme, p);
  std::fflush(stdout);
  if (!portFile.empty()) {
    // Written whole under another name, then renamed, so a reader never sees half a number.
    const std::string tmp = portFile + ".tmp";
    {
      std::ofstream out(tmp, std::ios::trunc);
      out << bound[0] << "\n";
      if (!out) {
        std::fprintf(stderr, "localserver: cannot write %s\n", portFile.c_str());
        return 3;
      }
    }
    std::rename(tmp.c_str(), portFile.c_str());
  }

  std::vector<std::thread> threads;
  for (size_t i = 1; i < servers.size(); ++i)
    threads.emplace_back([s = servers[i].get()] { s->listen_after_bind(); });
  servers[0]->listen_after_bind();
  for (auto& s : servers) s->stop();
  for (auto& t : threads) t.join();
  return 0;
}
