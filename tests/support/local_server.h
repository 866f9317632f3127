#pragma once
// Runs tools/localserver as a child process on a free port of 127.0.0.1 for one test, sets its
// replies and reads back the requests it recorded.

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace httptest {

class LocalServer {
 public:
  /// Starts the server with `extraArgs`; `ok()` tells whether it came up.
  explicit LocalServer(std::vector<std::string> extraArgs = {}, bool tls = false);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  /// "http://127.0.0.1:PORT" + path (https with TLS).
  std::string Url(const std::string& path) const;
  /// Sets the reply of one path (see the server's /__control/reply). Plain HTTP servers only.
  bool SetReply(const nlohmann::json& reply);
  /// Posts `body` to `path` (with a Content-Length, or chunked) and waits for the reply: its
  /// status (0 when none came within 10 s) and its text in `response`. Plain HTTP servers only.
  long Post(const std::string& path, const std::string& body, std::string& response,
            bool chunked = false);
  /// Gets `path`: as Post.
  long Get(const std::string& path, std::string& response);
  /// The requests recorded so far.
  nlohmann::json Requests();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  bool tls_ = false;
  std::string dir_;
};

/// A port on 127.0.0.1 that nothing listens on (bound, then released).
int UnusedPort();

/// A socket on 127.0.0.1 that accepts connections into its backlog and never answers.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

/// The growth of this process's peak resident size from the moment it is made (the kernel's
/// high-water mark is reset to the current size then). Bounds memory in tests that feed a
/// client hostile replies.
class PeakMemory {
 public:
  PeakMemory();
  /// Bytes the peak grew by since construction.
  long long grownBytes() const;
  /// False when the kernel would not reset the mark (the growth is then measured from the
  /// earlier peak and can only read lower).
  bool reset() const { return reset_; }

 private:
  long long startBytes_ = 0;
  bool reset_ = false;
};

/// Writes a self-signed certificate for 127.0.0.1 and its key into `dir` with the openssl
/// tool. False when the tool is missing or fails.
bool MakeSelfSignedCertificate(const std::string& dir, std::string& cert, std::string& key);

}  // namespace httptest
