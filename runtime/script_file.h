#pragma once
/// Input scripts and recordings as files: the one reader of both (the "input.script" setting
/// and `--replay`), with its size cap, and the stored values a recording starts from.
///
/// A recording begins with the record {"store": {KEY: VALUE, ...}}: every value the run's
/// preferences store held when the run began, whole numbers as JSON integers, numbers as JSON
/// numbers with a fraction or exponent (2.0, not 2), texts as strings. A replay starts its
/// in-memory store from them, so that it ends in the recorded run's state. Recordings made
/// before the record existed hold none and replay from an empty store; an input script may
/// carry one, which it ignores (it plays on the run's own store).

#include <cstddef>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

namespace eng {
class Prefs;
class ScriptedInput;
}  // namespace eng

namespace runtime {

/// Far more than hours of play in a window; a device that never ends is not read whole.
inline constexpr size_t kMaxScriptBytes = size_t{64} << 20;

/// Reads `in` to its end into `text`, taking at most `maxBytes` + 1 bytes from it. False with
/// `error` set when it holds more than `maxBytes` ("larger than 64 MiB") or a read fails
/// ("cannot read the file").
bool ReadCapped(std::istream& in, size_t maxBytes, std::string& text, std::string& error);
/// The same for the file at `path`; a folder, or a file that cannot be opened, is "cannot read
/// the file".
bool ReadCappedFile(const std::string& path, size_t maxBytes, std::string& text,
                    std::string& error);

/// One stored value of the preferences store.
struct StoredValue {
  std::string key;
  std::variant<int, float, std::string> value;
  bool operator==(const StoredValue&) const = default;
};
using StoredValues = std::vector<StoredValue>;

/// Every value `prefs` holds, in key order.
StoredValues TakeStoredValues(const eng::Prefs& prefs);
/// Sets every value of `values` in `prefs`.
void PutStoredValues(const StoredValues& values, eng::Prefs& prefs);
/// The recording's first record, on one line. False with `error` set for a value that JSON
/// cannot carry exactly (a float that is not finite, a text that is not UTF-8).
bool StoreRecordText(const StoredValues& values, std::string& text, std::string& error);

/// Reads the script or recording at `path` (at most kMaxScriptBytes) into `script`; with
/// `exact`, as a recording (see ScriptedInput::Parse). The stored values of its first record go
/// to `store` when given (none when it has no record). False with `error` set: "cannot read the
/// file", "larger than 64 MiB", or what is wrong with the text.
bool ReadScriptFile(const std::string& path, bool exact, eng::ScriptedInput& script,
                    StoredValues* store, std::string& error);

}  // namespace runtime
