// Input scripts and recordings as files: the capped reader takes no more than one byte past its
// cap from a source that never ends, and a recording's record of stored values carries every
// value exactly, or refuses one it cannot, and is checked when read.

#include "runtime/script_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/input/input.h"
#include "engine/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

/// A source of `size` bytes ('x'), or of an endless run of them, that counts what it gives; a
/// failing one throws from its first read.
class CountingSource : public std::streambuf {
 public:
  // The largest size_t serves as the endless run, since size_ - given then stays far above what a
  // test asks for.
  explicit CountingSource(size_t size, bool fails = false) : size_(size), fails_(fails) {}
  size_t given = 0;

 protected:
  // Serves bulk reads, each cut to what is left: with size_ 200001 and 200000 given, a request for
  // 4096 bytes gets 1 and the next gets 0. given never passes size_, so the unsigned subtraction
  // cannot wrap.
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    // std::istream catches what its buffer throws and sets badbit, so only the stream's state
    // tells this from a normal end.
    if (fails_) throw std::runtime_error("read error");
    const size_t k = std::min(static_cast<size_t>(n), size_ - given);
    std::memset(s, 'x', k);
    given += k;
    return static_cast<std::streamsize>(k);
  }
  // Serves single characters through a get area of one byte. Once that byte is taken the area is
  // empty and the next read comes back here, so given counts these bytes one by one.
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
    // The one extra byte tells a source of exactly 200000 bytes, which is accepted, from one of
    // 200001, which is refused.
    EXPECT_LE(source.given, kCap + 1);
    if (c.ok) {
      EXPECT_EQ(text.size(), c.size);
    }
  }
  EXPECT_EQ(runtime::kMaxScriptBytes, size_t{64} << 20);
}

// The process id in the name keeps test programs that run at once apart. Nothing is created before
// the first Write, and the remove takes an error code, so a file that is not there does not make
// the destructor throw.
struct TempFile {
  explicit TempFile(const std::string& name)
      : path(fs::temp_directory_path() /
             ("scopeshot-script-" + name + "-" + std::to_string(::getpid()))) {}
  ~TempFile() {
    std::error_code ec;
    fs::remove(path, ec);
  }
  void Write(const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // reader opens it. Truncating lets one TempFile serve several cases in turn.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  fs::path path;
};

TEST(ScriptFile, TheRecordOfStoredValuesCarriesEachValueExactly) {
  eng::Prefs prefs("");
  prefs.SetInt("level", 7);
  prefs.SetInt("low", std::numeric_limits<int>::min());
  prefs.SetFloat("AimSensitivity", 0.1f);
  // Written as a bare 2, this value would read back as an int; the type check after the round trip
  // is there for it.
  prefs.SetFloat("whole", 2.0f);
  prefs.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
  // The quote and the line break have to be escaped for the record to stay valid and on one line.
  prefs.SetString("user_uuid", "ab\"c\n金币");
  prefs.SetString("empty", "");
  const runtime::StoredValues values = runtime::TakeStoredValues(prefs);
  ASSERT_EQ(values.size(), 7u);

  std::string record, error;
  ASSERT_TRUE(runtime::StoreRecordText(values, record, error)) << error;
  EXPECT_EQ(record.find('\n'), std::string::npos) << "one line: " << record;
  TempFile file("roundtrip");
  file.Write("[\n" + record + ",\n{\"frame\":3,\"hold\":\"G\"},\n{\"frame\":9,\"quit\":true}\n]\n");

  eng::ScriptedInput script;
  runtime::StoredValues read;
  ASSERT_TRUE(runtime::ReadScriptFile(file.path.string(), /*exact=*/true, script, &read, error))
      << error;
  EXPECT_EQ(read, values);
  EXPECT_EQ(script.lastFrame(), 9);
  // A second store shows that PutStoredValues restores what TakeStoredValues took, not only that
  // the text reads back.
  eng::Prefs again("");
  runtime::PutStoredValues(read, again);
  EXPECT_EQ(runtime::TakeStoredValues(again), values);
  EXPECT_EQ(again.TypeOf("whole"), eng::Prefs::Type::Float);

  // An input script may carry the record too; a recording without one reads as before.
  for (const char* text : {"[{\"store\": {\"level\": 1}}, {\"frame\": 2, \"key\": \"G\"}]",
                           "[{\"frame\": 2, \"key\": \"G\"}]"}) {
    SCOPED_TRACE(text);
    file.Write(text);
    eng::ScriptedInput plain;
    // With a null pointer for the values, a record in the script is still accepted.
    EXPECT_TRUE(runtime::ReadScriptFile(file.path.string(), false, plain, nullptr, error)) << error;
    EXPECT_EQ(plain.lastFrame(), 3);  // the tap's release
  }
}

TEST(ScriptFile, ValuesARecordCannotCarryAndDamagedRecordsAreRefused) {
  // JSON has no NaN or infinity, \xff\xfe is not UTF-8, and \xc3 is a lead byte without its
  // continuation, here in the key.
  for (const runtime::StoredValue& v :
       {runtime::StoredValue{"nan", std::numeric_limits<float>::quiet_NaN()},
        runtime::StoredValue{"inf", std::numeric_limits<float>::infinity()},
        runtime::StoredValue{"text", std::string("\xff\xfe")}, runtime::StoredValue{"\xc3", 1}}) {
    SCOPED_TRACE(v.key);
    std::string record, error;
    EXPECT_FALSE(runtime::StoreRecordText({v}, record, error));
    EXPECT_NE(error.find("a recording cannot carry it"), std::string::npos) << error;
  }

  // Each error is looked for as a part of the message. 3000000000 lies above the int maximum of
  // 2147483647, and 1e300 above the largest float, about 3.4e38.
  const struct {
    const char* first;
    const char* error;
  } cases[] = {
      {R"({"store": {"level": [3]}})",
       "stored value \"level\": neither a whole number, a number nor a text"},
      {R"({"store": {"level": null}})", "stored value \"level\": neither"},
      {R"({"store": {"n": 3000000000}})",
       "stored value \"n\": a whole number outside the 32-bit range"},
      {R"({"store": {"n": -3000000000}})",
       "stored value \"n\": a whole number outside the 32-bit range"},
      {R"({"store": {"f": 1e300}})", "stored value \"f\": a number outside the range of a float"},
      {R"({"store": 3})", "its first record holds \"store\""},
      {R"({"store": {}, "seed": 1})", "its first record holds \"store\""},
  };
  TempFile file("damaged");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // The second element is the same quitting frame the round trip reads without complaint, so a
    // refusal comes from the first.
    file.Write(std::string("[") + c.first + ", {\"frame\": 9, \"quit\": true}]");
    eng::ScriptedInput script;
    runtime::StoredValues values;
    std::string error;
    EXPECT_FALSE(runtime::ReadScriptFile(file.path.string(), true, script, &values, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
