// The local service server itself: control requests it must refuse without falling over.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/local_server.h"

using httptest::LocalServer;

namespace {

// Nested(2, "x") gives "[[x]]". A depth of 1,000,000 makes about 2 MB of text, well below the 16
// MiB limit on request bodies, so it is the depth that gets refused.
std::string Nested(long depth, const std::string& inner = "") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// `members` is pasted in as raw JSON, so a case can send numbers and nesting just as written.
// Reply("/x", "\"repeat\": -1") gives {"path": "/x", "repeat": -1}.
std::string Reply(const std::string& path, const std::string& members) {
  return R"({"path": ")" + path + R"(", )" + members + "}";
}

}  // namespace

// Each request is refused with a 400 naming what was wrong, sets nothing, and the server goes on
// answering: a reply set after it is served.
TEST(LocalServer, HostileControlRequestsAreRefusedAndTheServerKeepsServing) {
  LocalServer server;
  ASSERT_TRUE(server.ok()) << "localserver did not start";
  std::string defaultIp;
  // Kept from before the first refused request, to compare with at the end.
  ASSERT_EQ(server.Get("/getIp", defaultIp), 200);
  // 1024 x 262,144 is exactly 256 MiB, the most one reply may have. Four would make exactly 1 GiB,
  // so the case below needs five.
  const std::string quarterGiB =
      Reply("/big", R"("body": ")" + std::string(1024, 'x') + R"(", "repeat": 262144)");
  struct Case {
    const char* what;
    std::string body;
    // A chunked request carries no Content-Length, so its size shows only while it is being read.
    bool chunked;
    const char* message;
  };
  // Several numbers are picked to wrap: 4 x 2^62 is 2^64, which is 0 in 64 bits, and 4,294,967,496
  // is 2^32 + 200. The reply past 256 MiB is one repeat over, 1024 x 262,145 = 268,436,480 bytes.
  const Case cases[] = {
      {"a list nested 1,000,000 deep", Nested(1000000), false, "nested deeper than 64 levels"},
      {"a reply body nested 100,000 deep", Reply("/getIp", R"("body": )" + Nested(100000)), false,
       "nested deeper than 64 levels"},
      {"repeat 2^62 of a short body",
       Reply("/getIp", R"("body": "abcd", "repeat": 4611686018427387904)"), false,
       "\"repeat\" must be a whole number from 0 to 16777216"},
      {"repeat 2^62 of an empty body", Reply("/getIp", R"("repeat": 4611686018427387904)"), false,
       "\"repeat\" must be a whole number from 0 to 16777216"},
      {"repeat past 64 bits signed",
       Reply("/getIp", R"("body": "a", "repeat": 18446744073709551615)"), false,
       "\"repeat\" must be a whole number from 0 to 16777216"},
      {"a reply past 256 MiB",
       Reply("/getIp", R"("body": ")" + std::string(1024, 'x') + R"(", "repeat": 262145)"), false,
       "the reply would be 268436480 bytes"},
      {"replies past 1 GiB together",
       "[" + quarterGiB + "," + quarterGiB + "," + quarterGiB + "," + quarterGiB + "," +
           quarterGiB + "]",
       false, "the replies would hold more than 1 GiB together"},
      // Each costs the time to compress it: the large one is refused before it is made.
      {"gzip bombs past 4096 MiB together",
       '[' + Reply("/getIp", R"("gzipBombMegabytes": 1)") + "," +
           Reply("/x", R"("gzipBombMegabytes": 4096)") + "]",
       false, "the gzip bombs would take more than 4096 MiB together"},
      {"a status that wraps to 200 as an int", Reply("/getIp", R"("status": 4294967496)"), false,
       "\"status\" must be an HTTP status code"},
      {"a good reply listed before a bad one",
       '[' + Reply("/getIp", R"("body": "half")") + "," + Reply("/x", R"("repeat": -1)") + "]",
       false, "\"repeat\" must be a whole number"},
      {"a request body past 16 MiB",
       Reply("/getIp", R"("body": ")" + std::string(17 << 20, 'x') + "\""), false,
       "the request body is larger than 16 MiB"},
      {"a chunked request body past 16 MiB",
       Reply("/getIp", R"("body": ")" + std::string(17 << 20, 'x') + "\""), true,
       "the request body is larger than 16 MiB"},
  };
  int served = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string response;
    EXPECT_EQ(server.Post("/__control/reply", c.body, response, c.chunked), 400);
    EXPECT_NE(response.find(c.message), std::string::npos) << response.substr(0, 300);
    // A new text each round, so a reply left from the round before cannot pass for this one.
    const std::string body = "served " + std::to_string(++served);
    ASSERT_TRUE(server.SetReply({{"path", "/after"}, {"body", body}}));
    std::string got;
    EXPECT_EQ(server.Get("/after", got), 200);
    EXPECT_EQ(got, body);
  }
  // Nothing of a refused request was kept.
  std::string ip;
  EXPECT_EQ(server.Get("/getIp", ip), 200);
  // A list applied entry by entry would have left "half" here, from the good reply ahead of the
  // bad one.
  EXPECT_EQ(ip, defaultIp);
  std::string big;
  EXPECT_EQ(server.Get("/big", big), 404);
  // A limit is not a ban: the most repeats allowed are taken.
  std::string response;
  // One byte repeated 16,777,216 times is 16 MiB, at the limit for repeats but far under the one
  // for a reply's size.
  EXPECT_EQ(server.Post("/__control/reply", Reply("/big", R"("body": "x", "repeat": 16777216)"),
                        response),
            200)
      << response;
  std::string repeated;
  EXPECT_EQ(server.Get("/big", repeated), 200);
  EXPECT_EQ(repeated.size(), 16u << 20);
}
