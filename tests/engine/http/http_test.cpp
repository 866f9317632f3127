// The HTTP client against the local service server: success, HTTP errors, refused and silent
// servers, a large body, redirects, routines waiting on requests, certificate checks, and the
// bounds every request has (a cap on the decoded body, time-outs).

#include "engine/http/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/core/type_builder.h"
#include "engine/core/world.h"
#include "engine/routines/routines.h"
#include "engine/settings/settings.h"
#include "tests/support/local_server.h"

using eng::HttpResult;
using httptest::LocalServer;

namespace {

/// Fetches one address in a waiting routine and keeps what it saw.
class Fetcher : public eng::Component {
  ENGINE_COMPONENT(Fetcher, eng::Component)

 public:
  // The address is taken by value, so the coroutine's own frame holds it however late the body
  // first runs; a reference to the caller's temporary could dangle by then.
  eng::Routine Fetch(std::string url) {
    // This local lives in the coroutine's frame across the wait, so ending the routine early also
    // lets go of its request.
    auto request = world().service<eng::Http>()->Get(std::move(url));
    co_await request;
    // Read straight after the wait, before anything else can suspend, so this is the phase in
    // which the routine was resumed.
    resumedIn = world().currentPhase();
    result = request->result();
    body = request->body();
  }
  // Empty until the routine has been resumed, which makes it the done flag of the test that cannot
  // reach the request itself.
  std::optional<eng::Phase> resumedIn;
  // Starts as a value no finished request is expected to have, so a routine that never ran on
  // cannot pass for a success.
  HttpResult result = HttpResult::InProgress;
  std::string body;
};

ENGINE_REGISTER(Fetcher)
void Fetcher::Reflect(eng::TypeBuilder<Fetcher>&) {}

struct HttpWorld {
  /// `settings`: "key=value" assignments for the world's Settings service.
  explicit HttpWorld(const std::vector<std::string>& settings = {}) {
    eng::SettingValues values;
    for (const std::string& s : settings) {
      std::string error;
      // A fatal ASSERT returns from its function, which a constructor does not allow, so a bad
      // assignment is only recorded and the set-up goes on.
      EXPECT_TRUE(values.SetAssignment(s, error)) << error;
    }
    // Settings goes in first, so it is already there when the services after it are made.
    world.AddService<eng::Settings>(std::move(values));
    http = &world.AddService<eng::Http>(world);
    world.AddService<eng::Routines>(world);
  }
  /// Runs frames until `r` is done or `limit` frames have run; the number of frames run.
  int RunUntilDone(const eng::HttpRequest& r, int limit = 3000) {
    // Stays 0 for a request that is already done. One that never ends costs at least a millisecond
    // per frame, 3 s or more with the default limit, and comes back still open, so callers check
    // the result themselves.
    int n = 0;
    while (!r.isDone() && n < limit) {
      world.Frame(1.0 / 60.0);
      ++n;
      // The server is another process: give it real time between frames.
      if (!r.isDone()) usleep(1000);
    }
    return n;
  }
  eng::World world;
  // Points at the service inside `world` and is valid only as long as that lives.
  eng::Http* http = nullptr;
};

class HttpTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test talks to a server that
  // is not there.
  void SetUp() override { ASSERT_TRUE(server.ok()) << "localserver did not start"; }
  // Declared before `w`: members are destroyed in reverse, so the client and its open requests go
  // before the server they talk to.
  LocalServer server;
  HttpWorld w;
};

TEST_F(HttpTest, SuccessGivesTheBodyAndTheServerRecordsTheRequest) {
  // The body is six characters but 18 bytes of UTF-8, so this also shows that bytes outside ASCII
  // survive the trip both ways.
  ASSERT_TRUE(server.SetReply({{"path", "/getIp"}, {"body", "江苏省苏州市"}}));
  // The reply was set for the path alone; the query still finds it and is recorded apart from the
  // path.
  auto r = w.http->Get(server.Url("/getIp?from=test"));
  // No frame has run yet, and a request makes its progress in frames.
  EXPECT_FALSE(r->isDone());
  w.RunUntilDone(*r);
  EXPECT_EQ(r->result(), HttpResult::Success);
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->body(), "江苏省苏州市");
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(w.http->activeCount(), 0);
  const nlohmann::json seen = server.Requests();
  // One entry only: the control call that set the reply is not recorded. It is an ASSERT because
  // indexing a const JSON array past its end is undefined.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["path"], "/getIp");
  EXPECT_EQ(seen[0]["query"], "from=test");
}

TEST_F(HttpTest, HttpErrorStatusesAreProtocolErrorsWithTheirStatusLine) {
  struct Case {
    int status;
    const char* error;
  };
  for (const Case c :
       {Case{404, "HTTP/1.1 404 Not Found"}, Case{500, "HTTP/1.1 500 Internal Server Error"}}) {
    ASSERT_TRUE(server.SetReply({{"path", "/api/"}, {"status", c.status}, {"body", "no"}}));
    auto r = w.http->Get(server.Url("/api/?pkg=x"));
    w.RunUntilDone(*r);
    // The server did answer, so this is kept apart from ConnectionError, and the status, the error
    // text and the body can all be read.
    EXPECT_EQ(r->result(), HttpResult::ProtocolError) << c.status;
    EXPECT_TRUE(r->failed());
    EXPECT_EQ(r->responseCode(), c.status);
    EXPECT_EQ(r->error(), c.error);
    EXPECT_EQ(r->body(), "no");
  }
  // An unknown path is the server's own 404.
  auto r = w.http->Get(server.Url("/no/such/path"));
  w.RunUntilDone(*r);
  EXPECT_EQ(r->responseCode(), 404);
}

TEST_F(HttpTest, ABodyOfSeveralMegabytesArrivesWholeUnderALargerCap) {
  ASSERT_TRUE(server.SetReply(
      {{"path", "/qzvrplwd.txt"}, {"body", "0123456789abcdef"}, {"repeat", 400000}}));
  eng::HttpRequestOptions large;
  // The body is 16 x 400,000 = 6,400,000 bytes: more than the default cap of 1 MiB, less than
  // these 8,388,608.
  large.maxBodyBytes = 8 << 20;
  auto r = w.http->Get(server.Url("/qzvrplwd.txt"), large);
  w.RunUntilDone(*r);
  ASSERT_EQ(r->result(), HttpResult::Success) << r->error();
  ASSERT_EQ(r->body().size(), 16u * 400000u);
  EXPECT_EQ(r->body().substr(0, 16), "0123456789abcdef");
  EXPECT_EQ(r->body().substr(r->body().size() - 16), "0123456789abcdef");
  // 3,000,000 is 187,500 whole repeats in, so the pattern has to match exactly there. A single
  // byte lost or doubled earlier would move the match.
  EXPECT_EQ(r->body().find("0123456789abcdef0123456789abcdef", 3000000), 3000000u);
}

// Bounds -------------------------------------------------------------------------------------------

TEST_F(HttpTest, TheDecodedBodyEndsAtItsCapWithAClearErrorAndBoundedMemory) {
  constexpr long long kMiB = 1 << 20;
  struct Case {
    const char* what;
    nlohmann::json reply;
    std::optional<long long> cap;  // unset: the default
    bool fits;
    size_t size;  // of a body that fits
  };
  // The first two sit on either side of the edge: 1024 x 1024 is exactly 1,048,576 bytes, while 16
  // x 65,537 is 1,048,592, one chunk of 16 too many. The last two send the same reply and differ
  // only in the cap, 4,194,304 against 1,572,864 bytes, for a decoded size of 2,097,152.
  const Case cases[] = {
      {"exactly the default cap",
       {{"body", std::string(1024, 'x')}, {"repeat", 1024}},
       {},
       true,
       kMiB},
      {"one chunk past the default cap",
       {{"body", std::string(16, 'x')}, {"repeat", 65537}},
       {},
       false,
       0},
      {"an endless chunked body", {{"endless", true}}, {}, false, 0},
      // About 200 KB on the wire.
      {"200 MiB of zeros gzip-compressed", {{"gzipBombMegabytes", 200}}, {}, false, 0},
      // 2 KB on the wire: the cap counts what the reply decodes to.
      {"2 MiB gzip-compressed under a 4 MiB cap",
       {{"gzipBombMegabytes", 2}},
       4 * kMiB,
       true,
       2 * kMiB},
      {"2 MiB gzip-compressed under a 1.5 MiB cap",
       {{"gzipBombMegabytes", 2}},
       kMiB * 3 / 2,
       false,
       0},
  };
  for (const Case& c : cases) {
    // A copy, as the cases are const and the path still has to be added. Each round replaces the
    // reply of the same path.
    nlohmann::json reply = c.reply;
    reply["path"] = "/getIp";
    ASSERT_TRUE(server.SetReply(reply)) << c.what;
    eng::HttpRequestOptions options;
    options.maxBodyBytes = c.cap;
    // Without a cap of its own a request gets the client's default, taken here to be 1 MiB; the
    // error text below has to name that number.
    const long long cap = c.cap.value_or(kMiB);
    // Made before the request starts, so that the growth it reports covers the whole transfer.
    httptest::PeakMemory memory;
    auto r = w.http->Get(server.Url("/getIp"), options);
    // A larger limit than usual, since the big replies take many frames. The endless one has no
    // end of its own, so only the cap can finish it.
    w.RunUntilDone(*r, 20000);
    ASSERT_TRUE(r->isDone()) << c.what;
    // A cap that holds keeps the client near the cap: 64 MiB is far above it and far below
    // what an unbounded body reaches in the same time.
    EXPECT_LT(memory.grownBytes(), 64 * kMiB) << c.what;
    // Holds for the refused bodies too: whatever part of them was kept may not pass the cap.
    EXPECT_LE(static_cast<long long>(r->body().size()), cap) << c.what;
    if (c.fits) {
      EXPECT_EQ(r->result(), HttpResult::Success) << c.what << ": " << r->error();
      EXPECT_EQ(r->body().size(), c.size) << c.what;
    } else {
      EXPECT_EQ(r->result(), HttpResult::ConnectionError) << c.what;
      EXPECT_EQ(r->error(), "Response body exceeds the limit of " + std::to_string(cap) + " bytes")
          << c.what;
      // The status line came before the body grew too large, so the code stays 200 although the
      // result is a connection error.
      EXPECT_EQ(r->responseCode(), 200) << c.what;
    }
  }
  EXPECT_EQ(w.http->activeCount(), 0);
}

TEST(Http, ASilentServerEndsAtTheTimeOutWithTheReason) {
  httptest::SilentListener silent;
  // With nothing listening the connection would be refused at once, and the error would not be a
  // time-out.
  ASSERT_GT(silent.port(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/qzvrplwd.txt";
  struct Case {
    const char* what;
    std::vector<std::string> settings;
    std::optional<double> option;
    double seconds;  // the time-out that applies
  };
  // The request's own value wins over the setting whichever is longer. In the last case 0.5 s is
  // asked for over 0.2 s, so an end after 0.2 s would show that the setting had been used.
  const Case cases[] = {
      {"the setting", {"http.timeout_seconds=0.4"}, {}, 0.4},
      {"a request's own, over the 30 s default", {}, 0.3, 0.3},
      {"a request's own, over the setting", {"http.timeout_seconds=0.2"}, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    // The settings are handed over when the world is built, so each case needs a world of its own.
    HttpWorld w(c.settings);
    eng::HttpRequestOptions options;
    options.timeoutSeconds = c.option;
    // Real time is measured, not world time: a frame adds 1/60 s to the world but may take little
    // more than a millisecond.
    const auto start = std::chrono::steady_clock::now();
    auto r = w.http->Get(url, options);
    // At least 100 s of sleeping, more than even the 30 s default, so the request ends by its own
    // time-out and not by this limit.
    w.RunUntilDone(*r, 100000);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r->result(), HttpResult::ConnectionError) << c.what;
    EXPECT_NE(r->error().find("Timeout was reached"), std::string::npos)
        << c.what << ": " << r->error();
    EXPECT_NE(r->error().find("timed out after"), std::string::npos)
        << c.what << ": " << r->error();
    // Not before its time-out; the upper bound only catches a request left open.
    EXPECT_GE(took, c.seconds * 0.9) << c.what;
    EXPECT_LT(took, 15.0) << c.what;
  }
}

TEST_F(HttpTest, RedirectsAreFollowedToHttpOnly) {
  struct Case {
    // A string of its own, since Url() builds its text at run time and a plain pointer into it
    // would dangle.
    std::string to;
    bool followed;
  };
  const Case cases[] = {
      {server.Url("/qzvrplwd.txt"), true},
      {"file:///etc/hostname", false},
      {"ftp://127.0.0.1/x", false},
      {"gopher://127.0.0.1/", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server.SetReply(
        {{"path", "/moved"}, {"status", 302}, {"location", c.to}, {"body", "moved"}}));
    auto r = w.http->Get(server.Url("/moved"));
    w.RunUntilDone(*r);
    if (c.followed) {
      EXPECT_EQ(r->result(), HttpResult::Success) << c.to << ": " << r->error();
      // No reply was set for this path in this test, so the text comes from what the server holds
      // by itself.
      EXPECT_NE(r->body().find("\"hw\""), std::string::npos) << c.to;
    } else {
      EXPECT_EQ(r->result(), HttpResult::ConnectionError) << c.to;
      // Refused before any attempt to speak it.
      EXPECT_NE(r->error().find("not supported"), std::string::npos) << c.to << ": " << r->error();
    }
  }
}

TEST_F(HttpTest, ARoutineWaitsOnARequestAndResumesInThePollingPhase) {
  ASSERT_TRUE(server.SetReply({{"path", "/tools/BraskSwitch"}, {"body", "GG2"}}));
  eng::GameObject* o = w.world.CreateObject("Fetcher");
  Fetcher* f = o->AddComponent<Fetcher>();
  eng::StartRoutine(f, f->Fetch(server.Url("/tools/BraskSwitch?QDZ_PKG=a&Changle=b")));
  // The request is hidden inside the coroutine, so RunUntilDone cannot be used; the loop watches
  // what the routine stores instead.
  for (int i = 0; i < 3000 && !f->resumedIn; ++i) {
    w.world.Frame(1.0 / 60.0);
    usleep(1000);
  }
  // An empty optional equals no phase, so a routine that was never resumed fails here.
  EXPECT_EQ(f->resumedIn, eng::Phase::Polling);
  EXPECT_EQ(f->result, HttpResult::Success);
  EXPECT_EQ(f->body, "GG2");
}

TEST(Http, ARefusedConnectionIsAConnectionError) {
  HttpWorld w;
  const int port = httptest::UnusedPort();
  ASSERT_GT(port, 0);
  auto r = w.http->Get("http://127.0.0.1:" + std::to_string(port) + "/getIp");
  w.RunUntilDone(*r);
  EXPECT_EQ(r->result(), HttpResult::ConnectionError);
  // No status line was ever received.
  EXPECT_EQ(r->responseCode(), 0);
  // The first letter is left out so that both "Connect" and "connect" match.
  EXPECT_NE(r->error().find("onnect"), std::string::npos) << r->error();
}

TEST(Http, AServerThatNeverAnswersLeavesTheRequestPendingUntilCancelled) {
  HttpWorld w;
  httptest::SilentListener silent;
  ASSERT_GT(silent.port(), 0);
  auto r = w.http->Get("http://127.0.0.1:" + std::to_string(silent.port()) + "/api/index/huawei");
  // At least 60 ms of real time, far below the 30 s default time-out, so the request must still be
  // open afterwards.
  for (int i = 0; i < 120; ++i) {
    w.world.Frame(1.0 / 60.0);
    usleep(500);
  }
  // The frames went on as usual: an open request does not hold up the loop.
  EXPECT_EQ(w.world.time().frameCount(), 120);
  EXPECT_FALSE(r->isDone());
  EXPECT_EQ(r->result(), HttpResult::InProgress);
  EXPECT_EQ(w.http->activeCount(), 1);
  r->Cancel();
  // Cancelling takes effect at once, with no frame in between.
  EXPECT_TRUE(r->isDone());
  EXPECT_EQ(r->result(), HttpResult::Cancelled);
  EXPECT_EQ(r->error(), "Request aborted");
  EXPECT_EQ(w.http->activeCount(), 0);
  // One more frame shows that later polling does not overwrite the cancelled result.
  w.world.Frame(1.0 / 60.0);
  EXPECT_EQ(r->result(), HttpResult::Cancelled);
}

TEST(Http, ARequestIsReleasedWithTheRoutineThatHoldsItAndWithTheService) {
  httptest::SilentListener silent;
  const std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/getIp";
  // Declared outside the block so that it outlives the world and its Http service.
  std::shared_ptr<eng::HttpRequest> kept;
  {
    HttpWorld w;
    eng::GameObject* o = w.world.CreateObject("Fetcher");
    Fetcher* f = o->AddComponent<Fetcher>();
    eng::StartRoutine(f, f->Fetch(url));
    // Some frames for the routine to start and its request to become active.
    w.world.RunFrames(5);
    EXPECT_EQ(w.http->activeCount(), 1);
    eng::Destroy(o);
    w.world.RunFrames(1);
    EXPECT_EQ(w.http->activeCount(), 0);

    // The listener never answers, so only the end of the service can finish this request.
    kept = w.http->Get(url);
    w.world.RunFrames(2);
  }
  // The service went first: the request it still had reads cancelled.
  EXPECT_EQ(kept->result(), HttpResult::Cancelled);
}

TEST(Http, OnlyHttpAndHttpsAreSpoken) {
  HttpWorld w;
  for (const char* url :
       {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url"}) {
    // Even text that is no address gives a request object, whose failure is read like any other.
    auto r = w.http->Get(url);
    w.RunUntilDone(*r, 100);
    EXPECT_EQ(r->result(), HttpResult::ConnectionError) << url;
    EXPECT_EQ(r->body(), "") << url;
    EXPECT_FALSE(r->error().empty()) << url;
  }
}

TEST(Https, TheServerCertificateAndHostNameAreVerified) {
  // The process id keeps runs at the same time from sharing a directory.
  const std::string dir = ::testing::TempDir() + "scopeshot-tls-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  std::string cert, key;
  if (!httptest::MakeSelfSignedCertificate(dir, cert, key)) GTEST_SKIP() << "no openssl tool";
  LocalServer server({"--tls-cert", cert, "--tls-key", key}, /*tls=*/true);
  ASSERT_TRUE(server.ok());
  HttpWorld w;

  // Not trusted: refused.
  auto untrusted = w.http->Get(server.Url("/qzvrplwd.txt"));
  w.RunUntilDone(*untrusted);
  EXPECT_EQ(untrusted->result(), HttpResult::ConnectionError);
  EXPECT_NE(untrusted->error().find("certificate"), std::string::npos) << untrusted->error();

  // Trusted: fetched.
  eng::HttpRequestOptions trust;
  // A self-signed certificate is its own issuer, so the same file serves as the authority to
  // trust.
  trust.caFile = cert;
  auto trusted = w.http->Get(server.Url("/qzvrplwd.txt"), trust);
  w.RunUntilDone(*trusted);
  EXPECT_EQ(trusted->result(), HttpResult::Success) << trusted->error();
  EXPECT_NE(trusted->body().find("\"hw\""), std::string::npos);

  // Trusted certificate, other host name: refused.
  auto wrongName =
      w.http->Get("https://localhost:" + std::to_string(server.port()) + "/qzvrplwd.txt", trust);
  w.RunUntilDone(*wrongName);
  EXPECT_EQ(wrongName->result(), HttpResult::ConnectionError) << wrongName->error();
  // The word in the error tells a certificate mismatch from a connection that merely failed.
  EXPECT_NE(wrongName->error().find("certificate"), std::string::npos) << wrongName->error();
  std::filesystem::remove_all(dir);
}

}  // namespace
