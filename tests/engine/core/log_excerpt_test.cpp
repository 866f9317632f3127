// eng::log::Excerpt: a remote text made fit for one log line.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"

namespace {

/// Code points of well-formed UTF-8; -1 when `s` is not well-formed.
int CodePoints(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence: 0xE4 gives 3. Continuation bytes (0x80 to
    // 0xBF) and the leads 0xC0 and 0xC1 give 0, which ends the count with -1.
    const size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    // The length check must come before the loop, which reads s[i + k]. For "ab\xe4\xb8", i is 2
    // and len is 3, and 5 > 4 returns -1.
    if (len == 0 || i + len > s.size()) return -1;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
    i += len;
    ++n;
  }
  return n;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(LogExcerpt, EscapesControlsAndBadBytesAndCutsAtTwoHundredCharacters) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  // The limit counts characters of the result, not bytes: 199 wide ones and the mark take 600
  // bytes. An escape counts as long as it is written, so 198 letters and \n make exactly 200 and
  // stay whole.
  const Case cases[] = {
      {"plain text", "GG3GD1 江苏省苏州市", "GG3GD1 江苏省苏州市"},
      {"a forged line", "ok\nE forged\r\n", "ok\\nE forged\\r\\n"},
      {"terminal escapes", "\x1b[2K\x1b[31mred\t\x7f", "\\x1b[2K\\x1b[31mred\\t\\x7f"},
      {"a NUL byte", std::string("a\0b", 3), "a\\x00b"},
      {"C1 controls and Unicode line breaks", "\xc2\x85|\xe2\x80\xa8|\xe2\x80\xa9",
       "\\u0085|\\u2028|\\u2029"},
      {"bytes that are not UTF-8", "\xff|\xc3|\xc0\xaf|\xed\xa0\x80|\xf4\x90\x80\x80",
       "\\xff|\\xc3|\\xc0\\xaf|\\xed\\xa0\\x80|\\xf4\\x90\\x80\\x80"},
      {"a sequence cut at the end", "ab\xe4\xb8", "ab\\xe4\\xb8"},
      {"exactly 200 characters", std::string(200, 'a'), std::string(200, 'a')},
      {"201 characters", std::string(201, 'a'), std::string(199, 'a') + "…"},
      {"wide characters are cut whole", Repeat("中", 300), Repeat("中", 199) + "…"},
      // An escape is never split: one that does not fit before the mark goes whole.
      {"an escape at the cut", std::string(198, 'a') + "\nbbb", std::string(198, 'a') + "…"},
      {"an escape that ends the text at 200", std::string(198, 'a') + "\n",
       std::string(198, 'a') + "\\n"},
      {"50 MB of #", std::string(50 << 20, '#'), std::string(199, '#') + "…"},
  };
  for (const Case& c : cases) {
    const std::string got = eng::log::Excerpt(c.in);
    EXPECT_EQ(got, c.out) << c.what;
    // Needed beside the upper bound, which the -1 of malformed text would pass.
    EXPECT_GE(CodePoints(got), 0) << c.what;
    EXPECT_LE(CodePoints(got), eng::log::kExcerptCharacters) << c.what;
    // The bytes are read as unsigned, because a signed char would make those of "中" negative and
    // fail the check.
    for (unsigned char ch : got) EXPECT_TRUE(ch >= 0x20 && ch != 0x7F) << c.what;
  }
}

}  // namespace
