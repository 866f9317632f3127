// Input scripts and recordings as files: the capped reader takes no more than one byte past its
// cap from a source that never ends.

#include <gtest/gtest.h>

#include <cstring>
#include <istream>
#include <limits>
#include <stdexcept>
#include <string>

#include "runtime/script_file.h"

namespace {

/// A source of `size` bytes ('x'), or of an endless run of them, that counts what it gives; a
/// failing one throws from its first read.
class CountingSource : public std::streambuf {
 public:
  explicit CountingSource(size_t size, bool fails = false) : size_(size), fails_(fails) {}
  size_t given = 0;

 protected:
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    if (fails_) throw std::runtime_error("read error");
    const size_t k = std::min(static_cast<size_t>(n), size_ - given);
    std::memset(s, 'x', k);
    given += k;
    return static_cast<std::streamsize>(k);
  }
  int_type underflow() override {
    if (fails_) throw std::runtime_error("read error");
    if (given >= size_) return traits_type::eof();
    ++given;
    setg(&c_, &c_, &c_ + 1);
    return traits_type::to_int_type(c_);
  }

 private:
  size_t size_;
  bool fails_;
  char c_ = 'x';
};

TEST(ScriptFile, TheCappedReaderTakesAtMostOneBytePastItsCap) {
  constexpr size_t kCap = 200000;  // more than one chunk of the reader
  constexpr size_t kEndless = std::numeric_limits<size_t>::max();
  const struct {
    const char* what;
    size_t size;
    bool fails;
    bool ok;
    const char* error;
  } cases[] = {
      {"endless", kEndless, false, false, "larger than 200000 bytes"},
      {"one past the cap", kCap + 1, false, false, "larger than 200000 bytes"},
      {"the cap", kCap, false, true, ""},
      {"empty", 0, false, true, ""},
      {"failing", kEndless, true, false, "cannot read the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountingSource source(c.size, c.fails);
    std::istream in(&source);
    std::string text, error;
    EXPECT_EQ(runtime::ReadCapped(in, kCap, text, error), c.ok);
    EXPECT_EQ(error, c.error);
    EXPECT_LE(source.given, kCap + 1);
    if (c.ok) {
      EXPECT_EQ(text.size(), c.size);
    }
  }
  EXPECT_EQ(runtime::kMaxScriptBytes, size_t{64} << 20);
}

}  // namespace
