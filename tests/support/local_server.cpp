/*
 * Starts a test server as a child process, learns its port from a file the child writes, and talks
 * to it with blocking curl requests. The constructor has to find the port before a URL is of use,
 * and the destructor stops the child before it deletes the folder they share. Replies are set and
 * recorded requests fetched through the server's own control paths, over the same request function
 * the tests use. The remaining helpers stand alone: loopback sockets for connection failures and
 * silence, a gauge of peak memory, and a throwaway certificate.
 */
#include "tests/support/local_server.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

// POSIX leaves it to the program to declare this; the child is given the same environment.
extern char** environ;

namespace httptest {

namespace {
std::string MakeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "scopeshot-http-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so it needs a writable buffer that it can
  // change.
  char* made = mkdtemp(tmpl.data());
  return made ? std::string(made) : std::string();
}

// curl may call this many times for one reply, so it appends. Returning anything but the full
// count would make curl abort the transfer.
size_t Collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// Hands curl the next piece of the body, and 0 once it is used up, which ends the upload. A body
// of 40000 bytes with a 16384-byte buffer goes out as 16384, 16384 and 7232.
size_t Feed(char* out, size_t size, size_t n, void* in) {
  auto* rest = static_cast<std::string_view*>(in);
  const size_t count = std::min(size * n, rest->size());
  std::memcpy(out, rest->data(), count);
  rest->remove_prefix(count);
  return count;
}

/// A blocking request to the server (test set-up and control only): a GET, or a POST of
/// `postBody` (chunked when `chunked`). The status, 0 when no reply came. It waits up to a
/// minute: a reply of hundreds of MiB gzip-compressed takes the server seconds to build, many
/// more under an emulator (qemu) on a busy machine.
long Request(const std::string& url, const std::string* postBody, std::string& response,
             bool chunked = false) {
  CURL* c = curl_easy_init();
  if (!c) return 0;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &response);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
  // Declared out here because curl keeps a pointer to it, which must stay valid until the transfer
  // is over.
  std::string_view rest;
  curl_slist* headers = nullptr;
  // Posted as JSON: the server's library caps form-encoded bodies (curl's default type) at 8 KiB.
  if (postBody) headers = curl_slist_append(headers, "Content-Type: application/json");
  if (postBody && chunked) headers = curl_slist_append(headers, "Transfer-Encoding: chunked");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (postBody && chunked) {
    rest = *postBody;
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Feed);
    curl_easy_setopt(c, CURLOPT_READDATA, &rest);
  } else if (postBody) {
    // curl does not copy the body, so it must outlive the transfer. The explicit size lets a body
    // with zero bytes in it go out whole.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, postBody->c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
  }
  long status = 0;
  const CURLcode rc = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(c);
  // The handle only borrows the list, so the list is freed after it.
  curl_slist_free_all(headers);
  // A status may have arrived before the transfer broke off or timed out; that counts as no reply,
  // though response may hold part of the text.
  return rc == CURLE_OK ? status : 0;
}

bool Control(const std::string& url, const std::string* postBody, std::string& response) {
  return Request(url, postBody, response) == 200;
}
}  // namespace

// A failed start leaves port_ at 0, so ok() is false. tls only picks the scheme of the URLs; the
// server's own TLS options have to come in extraArgs.
LocalServer::LocalServer(std::vector<std::string> extraArgs, bool tls) : tls_(tls) {
  dir_ = MakeTempDir();
  if (dir_.empty()) return;
  const std::string portFile = dir_ + "/port";
  std::vector<std::string> args = {SCOPESHOT_LOCALSERVER, "--port", "0", "--port-file", portFile};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // Keeps the destructor from signalling a process that was never started.
    pid_ = -1;
    return;
  }
  // The server writes the port file once it is bound (whole, by a rename).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(portFile);
    int p = 0;
    if (in >> p && p > 0) {
      port_ = p;
      break;
    }
    int status = 0;
    // The child has exited and is now reaped, so its pid is forgotten, as the system may give it
    // to another process. When the deadline passes instead, pid_ stays set and the destructor
    // stops the child.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

LocalServer::~LocalServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits for the child to be gone, so that it leaves no zombie and cannot write into the folder
    // during its removal.
    waitpid(pid_, &status, 0);
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string LocalServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

bool LocalServer::SetReply(const nlohmann::json& reply) {
  std::string response;
  const std::string body = reply.dump();
  return Control(Url("/__control/reply"), &body, response);
}

long LocalServer::Post(const std::string& path, const std::string& body, std::string& response,
                       bool chunked) {
  return Request(Url(path), &body, response, chunked);
}

long LocalServer::Get(const std::string& path, std::string& response) {
  return Request(Url(path), nullptr, response);
}

nlohmann::json LocalServer::Requests() {
  std::string response;
  if (!Control(Url("/__control/requests"), nullptr, response)) return nlohmann::json::array();
  // With exceptions off, text that is not JSON gives a discarded value, while a failed request
  // gives an empty array.
  return nlohmann::json::parse(response, nullptr, false);
}

// Binding to port 0 makes the kernel choose a free port, which getsockname then reads back. The
// result is 0 on failure, and the port is held only until the close.
int UnusedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

// Nothing calls accept: the kernel completes the handshake for connections in the backlog, so a
// client connects and then waits for a reply in vain.
SilentListener::SilentListener() {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd_, 8) == 0 &&
      getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port_ = ntohs(a.sin_port);
}

SilentListener::~SilentListener() {
  if (fd_ >= 0) close(fd_);
}

namespace {
/// A "Name:   N kB" line of /proc/self/status in bytes; 0 when missing.
long long StatusBytes(const char* name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  // The colon makes the whole name match. atoll skips the blanks and stops before the unit, so
  // "VmRSS:  2048 kB" gives 2097152.
  const std::string prefix = std::string(name) + ":";
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::atoll(line.c_str() + prefix.size()) * 1024;
  return 0;
}
}  // namespace

PeakMemory::PeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  // Flushed here so that a refused write shows in the stream's state before it is read.
  clear.flush();
  reset_ = static_cast<bool>(clear);
  startBytes_ = StatusBytes("VmRSS");
}

long long PeakMemory::grownBytes() const {
  // With 50 MiB at the start, a peak of 80 and 55 now, this gives 30 MiB: memory already released
  // still counts.
  return StatusBytes("VmHWM") - startBytes_;
}

// Both paths are set before the tool runs, so they are filled in on failure too. The key has no
// passphrase, so nothing prompts for one, and the address is also listed as a subjectAltName,
// where TLS clients look for it.
bool MakeSelfSignedCertificate(const std::string& dir, std::string& cert, std::string& key) {
  cert = dir + "/cert.pem";
  key = dir + "/key.pem";
  const std::string cmd =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
      " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
      key + "' -out '" + cert + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0 && std::filesystem::exists(cert);
}

}  // namespace httptest
