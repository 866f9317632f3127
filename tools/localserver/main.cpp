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
// The routes file holds an object {path: reply} with the same members as /__control/reply.

#include <httplib.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::json;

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

// Keys are matched whole by State::Find, so "/api/" answers that one path and is not a prefix for
// the others. Entries of the routes file are laid over this table in main.
std::map<std::string, Reply> DefaultReplies() {
  const std::string json = "application/json; charset=utf-8";
  return {
      {"/qzvrplwd.txt", {200, R"({"oppo": true, "vivo": true, "hw": true})", json}},
      {"/getIp",
       {200, R"({"ip": "127.0.0.1", "pro": "江苏省", "city": "苏州市", "addr": "江苏省苏州市 本机"})",
        json}},
      {"/tools/BraskSwitch", {200, "GG3GD0", "text/plain; charset=utf-8"}},
      {"/api/index/params", {200, "GG3GD0", "text/plain; charset=utf-8"}},
      {"/api/", {200, R"({"code": 1, "status": 1})", json}},
      {"/api/index/huawei", {200, R"({"code": 1, "status": 1})", json}},
  };
}

// The reply table and the request log, shared by the handlers of every listening port. The mutex
// guards both, because httplib runs handlers on several threads at once.
class State {
 public:
  explicit State(std::map<std::string, Reply> defaults) : defaults_(std::move(defaults)) {
    replies_ = defaults_;
  }

  // Hands back a copy, so the handler can go on using the reply after the lock is released, even
  // if Set or Reset replaces the entry meanwhile. Empty when the path has no entry.
  std::optional<Reply> Find(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = replies_.find(path);
    if (it == replies_.end()) return std::nullopt;
    return it->second;
  }
  void Set(const std::string& path, Reply r) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[path] = std::move(r);
  }
  // Restores the table and empties the log under one lock, so no handler sees one done without the
  // other. Lines already in the record file stay there.
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_ = defaults_;
    records_ = Json::array();
  }
  void Record(Json entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (recordFile_) {
      *recordFile_ << entry.dump() << "\n";
      // Flushed for each request, so that another process can read the line while the server is
      // still running.
      recordFile_->flush();
    }
    // Moved only after the file line has been written, since dump() needs the entry intact.
    records_.push_back(std::move(entry));
  }
  Json Records() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }
  // Takes no lock, so it must be called before any server starts listening, as main does. Append
  // mode keeps the lines of earlier runs.
  bool OpenRecordFile(const std::string& path) {
    recordFile_ = std::make_unique<std::ofstream>(path, std::ios::app);
    return static_cast<bool>(*recordFile_);
  }

 private:
  std::mutex mutex_;
  // Set once by the constructor and only read afterwards, which is what makes Reset repeatable.
  std::map<std::string, Reply> defaults_;
  std::map<std::string, Reply> replies_;
  // Starts as an array rather than null, so an empty log is reported as [].
  Json records_ = Json::array();
  // Null when no record file was asked for; Record then keeps requests in memory only.
  std::unique_ptr<std::ofstream> recordFile_;
};

/// Reads one reply description; false with `error` set when it is malformed.
bool ParseReply(const Json& j, std::string& path, Reply& out, std::string& error) {
  if (!j.is_object()) {
    error = "a reply must be an object";
    return false;
  }
  if (j.contains("path")) {
    // The type is tested before get(), which throws on a mismatch, and emptiness before the first
    // character is read. A description without "path" leaves the caller's `path` as it was: the
    // control handler then refuses an empty one, while the routes loader has already filled in its
    // key.
    if (!j["path"].is_string() || j["path"].get<std::string>().empty() ||
        j["path"].get<std::string>()[0] != '/') {
      error = "\"path\" must be text starting with /";
      return false;
    }
    path = j["path"].get<std::string>();
  }
  // Drops whatever the caller passed in, so absent members fall back to the defaults of Reply.
  out = Reply{};
  if (j.contains("status")) {
    if (!j["status"].is_number_integer() || j["status"].get<int>() < 100 ||
        j["status"].get<int>() > 599) {
      error = "\"status\" must be an HTTP status code";
      return false;
    }
    out.status = j["status"].get<int>();
  }
  std::string body;
  if (j.contains("body")) {
    if (j["body"].is_string())
      body = j["body"].get<std::string>();
    else
      body = j["body"].dump();  // a JSON value is sent as its text
  }
  long repeat = 1;
  if (j.contains("repeat")) {
    if (!j["repeat"].is_number_integer() || j["repeat"].get<long>() < 0 ||
        j["repeat"].get<long>() * static_cast<long>(body.size()) > (256L << 20)) {
      error = "\"repeat\" must be a whole number (at most 256 MB of body)";
      return false;
    }
    repeat = j["repeat"].get<long>();
  }
  out.body.reserve(body.size() * static_cast<size_t>(repeat));
  // A repeat of 0 gives an empty body; "ab" with 3 gives "ababab".
  for (long i = 0; i < repeat; ++i) out.body += body;
  if (j.contains("contentType")) {
    if (!j["contentType"].is_string()) {
      error = "\"contentType\" must be text";
      return false;
    }
    out.contentType = j["contentType"].get<std::string>();
  }
  if (j.contains("location")) {
    if (!j["location"].is_string()) {
      error = "\"location\" must be text";
      return false;
    }
    out.location = j["location"].get<std::string>();
  }
  if (j.contains("endless")) {
    if (!j["endless"].is_boolean()) {
      error = "\"endless\" must be true or false";
      return false;
    }
    out.endless = j["endless"].get<bool>();
    // An endless reply needs something to send in each chunk, so an empty body becomes 65536 bytes
    // of "x". This must come after the body has been repeated.
    if (out.endless && out.body.empty()) out.body.assign(64 << 10, 'x');
  }
  if (j.contains("gzipBombMegabytes")) {
    const Json& m = j["gzipBombMegabytes"];
    if (!m.is_number_integer() || m.get<long>() < 1 || m.get<long>() > 4096) {
      error = "\"gzipBombMegabytes\" must be a whole number from 1 to 4096";
      return false;
    }
    // Replaces any body built above, and the content type below likewise overrides one given in
    // the description.
    out.body = GzipZeros(m.get<long>());
    if (out.body.empty()) {
      error = "zlib could not compress";
      return false;
    }
    out.gzip = true;
    // Not a type the server compresses on its own.
    out.contentType = "application/octet-stream";
  }
  return true;
}

// Adds the control and service handlers to one server. httplib takes the first pattern that
// matches in order of registration, so the control paths must come before the catch-all ones. The
// handlers keep a reference to `state`, which must outlive the server.
void Install(httplib::Server& server, State& state) {
  server.Post("/__control/reply", [&state](const httplib::Request& req, httplib::Response& res) {
    // With exceptions turned off, malformed text comes back as a discarded value, which is tested
    // next.
    Json j = Json::parse(req.body, nullptr, false);
    if (j.is_discarded()) {
      res.status = 400;
      res.set_content("body is not JSON", "text/plain");
      return;
    }
    std::vector<Json> items = j.is_array() ? j.get<std::vector<Json>>() : std::vector<Json>{j};
    // The whole list is parsed before anything is stored, so one bad item leaves the table
    // unchanged.
    std::vector<std::pair<std::string, Reply>> parsed;
    for (const Json& item : items) {
      std::string path, error;
      Reply r;
      // A description can be well formed yet lack a path; `error` is then empty and the message
      // about the missing path is sent instead.
      if (!ParseReply(item, path, r, error) || path.empty()) {
        res.status = 400;
        res.set_content(error.empty() ? "a reply needs a \"path\"" : error, "text/plain");
        return;
      }
      parsed.emplace_back(std::move(path), std::move(r));
    }
    // Stored in list order, so when a path occurs twice the later reply wins.
    for (auto& [path, r] : parsed) state.Set(path, std::move(r));
    res.set_content("ok", "text/plain");
  });
  server.Post("/__control/reset", [&state](const httplib::Request&, httplib::Response& res) {
    state.Reset();
    res.set_content("ok", "text/plain");
  });
  server.Get("/__control/requests", [&state](const httplib::Request&, httplib::Response& res) {
    res.set_content(state.Records().dump(), "application/json");
  });
  // Everything else is a service request: record it, then answer from the reply table.
  auto serve = [&state](const httplib::Request& req, httplib::Response& res) {
    // Reached by misspelt control paths and by wrong methods, such as GET on /__control/reset.
    // Returning here keeps them out of the log.
    if (req.path.rfind("/__control/", 0) == 0) {
      res.status = 404;
      res.set_content("unknown control request", "text/plain");
      return;
    }
    // The query is cut from the raw target: "/getIp?a=1" has its "?" at 6 and gives "a=1". Without
    // a "?" it is recorded as empty.
    const size_t q = req.target.find('?');
    state.Record({{"method", req.method},
                  {"path", req.path},
                  {"query", q == std::string::npos ? "" : req.target.substr(q + 1)},
                  {"target", req.target},
                  {"port", req.local_port}});
    // Looked up by path alone, so the query never changes the answer. The request is already
    // recorded by now, so paths that end in 404 appear in the log too.
    if (std::optional<Reply> r = state.Find(req.path)) {
      res.status = r->status;
      if (!r->location.empty()) res.set_header("Location", r->location);
      if (r->endless) {
        // The provider runs after this handler has returned and `r` is gone, so the lambda owns
        // its copy of the body. It never marks the reply as done; a failed write, once the client
        // has left, ends it.
        res.set_chunked_content_provider(
            r->contentType, [chunk = r->body](size_t, httplib::DataSink& sink) {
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
  // Registered last because ".*" also matches the control paths.
  server.Get(".*", serve);
  server.Post(".*", serve);
}

// Returns 2, the exit status for bad arguments, so callers can return its result directly; --help
// ignores it and exits with 0.
int Usage(const char* program) {
  std::fprintf(stderr,
               "Usage: %s [--port N] [--extra-port N]... [--port-file FILE] [--routes FILE]\n"
               "          [--record FILE] [--tls-cert FILE --tls-key FILE]\n"
               "Serves on 127.0.0.1 only. --port 0 picks a free port.\n",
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
    // Takes the following argument and moves `i` past it. At the end of the list it gives null, so
    // an option without its value fails its condition and falls through to the usage text.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--help" || a == "-h") {
      Usage(argv[0]);
      return 0;
    } else if (a == "--port" && (v = next())) {
      if (!ParsePort(v, port)) return Usage(argv[0]);
    } else if (a == "--extra-port" && (v = next())) {
      int p = 0;
      // Only --port may be 0; an extra port must be named explicitly.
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
  // The certificate and key are accepted only as a pair.
  if (tlsCert.empty() != tlsKey.empty()) return Usage(argv[0]);

  std::map<std::string, Reply> defaults = DefaultReplies();
  if (!routesFile.empty()) {
    std::ifstream in(routesFile);
    Json j = Json::parse(in, nullptr, false);
    if (!in || j.is_discarded() || !j.is_object()) {
      std::fprintf(stderr, "localserver: %s is not a JSON object of replies\n", routesFile.c_str());
      return 3;
    }
    for (auto& [path, item] : j.items()) {
      // `p` starts as the key, so a description needs no "path" of its own. The reply is stored
      // under the key even if it has one.
      std::string p = path, error;
      Reply r;
      if (path.empty() || path[0] != '/' || !ParseReply(item, p, r, error)) {
        std::fprintf(stderr, "localserver: %s: route \"%s\": %s\n", routesFile.c_str(),
                     path.c_str(), error.empty() ? "a path must start with /" : error.c_str());
        return 3;
      }
      defaults[path] = std::move(r);
    }
  }
  // The defaults now include the routes file, so a reset returns to those replies as well.
  State state(std::move(defaults));
  if (!recordFile.empty() && !state.OpenRecordFile(recordFile)) {
    std::fprintf(stderr, "localserver: cannot write %s\n", recordFile.c_str());
    return 3;
  }

  // Makes a plain or a TLS server, the same kind for every port; null means the certificate or key
  // could not be used.
  auto make = [&]() -> std::unique_ptr<httplib::Server> {
    if (!tlsCert.empty()) {
      auto s = std::make_unique<httplib::SSLServer>(tlsCert.c_str(), tlsKey.c_str());
      if (!s->is_valid()) return nullptr;
      return s;
    }
    return std::make_unique<httplib::Server>();
  };
  // Declared after `state`, so the servers are destroyed before the state their handlers refer to.
  std::vector<std::unique_ptr<httplib::Server>> servers;
  std::vector<int> bound;
  // The main port goes first, so index 0 of `bound` and `servers` belongs to it; the port file and
  // the final listening call rely on that.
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
    // The two calls report differently: one returns the port picked, the other only success. Both
    // are reduced to a port number or a value that is not positive.
    int got = p == 0 ? s->bind_to_any_port("127.0.0.1") : (s->bind_to_port("127.0.0.1", p) ? p : -1);
    if (got <= 0) {
      std::fprintf(stderr, "localserver: cannot listen on 127.0.0.1:%d\n", p);
      return 4;
    }
    bound.push_back(got);
    servers.push_back(std::move(s));
  }

  const char* scheme = tlsCert.empty() ? "http" : "https";
  for (int p : bound) std::printf("localserver: listening on %s://127.0.0.1:%d\n", scheme, p);
  // Output to a pipe is buffered and the listening call below blocks, so without this a parent
  // process could wait for these lines in vain.
  std::fflush(stdout);
  if (!portFile.empty()) {
    // Written whole under another name, then renamed, so a reader never sees half a number.
    const std::string tmp = portFile + ".tmp";
    {
      // The inner block closes the stream before the rename, so the number has left the buffer
      // when the file gets its final name.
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
  // Listening blocks, so each extra server gets a thread and the first one uses the main thread.
  // The raw pointers stay valid because `servers` outlives the joined threads.
  for (size_t i = 1; i < servers.size(); ++i)
    threads.emplace_back([s = servers[i].get()] { s->listen_after_bind(); });
  servers[0]->listen_after_bind();
  // Once the first server returns, the others must be stopped before the joins, which would
  // otherwise wait for threads still listening.
  for (auto& s : servers) s->stop();
  for (auto& t : threads) t.join();
  return 0;
}
