/*
 * Loads input scripts and recordings under a size cap, and converts the preferences store to and
 * from the JSON record that opens a recording. On the way in, bytes pass the cap, the text is
 * parsed as JSON, and a leading store record is checked before the list goes to the script parser.
 * On the way out, values taken from the preferences become one line of text that reads back with
 * the same types. Functions that can fail return false with a message in `error`, and no state is
 * kept between calls.
 */
#include "runtime/script_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"

namespace runtime {

namespace {

// Only an exact multiple is shortened: 67108864 gives "64 MiB", while 1000 gives "1000 bytes".
std::string SizeText(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20;
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB"
                           : std::to_string(bytes) + " bytes";
}

/// The stored values of a recording's first record; false with `error` set.
bool ReadStoreRecord(const nlohmann::json& record, StoredValues& out, std::string& error) {
  // The const operator[] cannot add a missing key and requires it to exist, which is why
  // ReadScriptFile asks IsStoreRecord before it calls this.
  const auto& store = record["store"];
  if (record.size() != 1 || !store.is_object()) {
    error = "its first record holds \"store\", an object of stored values, and nothing else";
    return false;
  }
  out.clear();
  for (const auto& [key, v] : store.items()) {
    const std::string where = "stored value \"" + key + "\": ";
    if (v.is_number_integer()) {
      // The unsigned test has to come first: 18446744073709551615 read as int64_t would turn into
      // -1 and pass both range checks below.
      if ((v.is_number_unsigned() &&
           v.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())) ||
          v.get<int64_t>() < std::numeric_limits<int>::min() ||
          v.get<int64_t>() > std::numeric_limits<int>::max()) {
        error = where + "a whole number outside the 32-bit range";
        return false;
      }
      out.push_back({key, static_cast<int>(v.get<int64_t>())});
    } else if (v.is_number_float()) {
      const double d = v.get<double>();
      // Checked while still a double, because 1e39 is finite here but lies beyond the largest
      // float, about 3.4e38, and narrowing it would be undefined.
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        error = where + "a number outside the range of a float";
        return false;
      }
      out.push_back({key, static_cast<float>(d)});
    } else if (v.is_string()) {
      out.push_back({key, v.get<std::string>()});
    } else {
      error = where + "neither a whole number, a number nor a text";
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadCapped(std::istream& in, size_t maxBytes, std::string& text, std::string& error) {
  text.clear();
  char chunk[1 << 16];
  // Never asks for more than one byte past the cap: a device or pipe that never ends is read
  // that far and no further.
  while (text.size() <= maxBytes) {
    // The loop condition keeps text.size() at or below the cap, so the subtraction yields at least
    // 1. With a cap of 10 the first request is for 11 bytes, and an eleventh byte is what proves
    // the input too large.
    const size_t want = std::min(sizeof chunk, maxBytes + 1 - text.size());
    in.read(chunk, static_cast<std::streamsize>(want));
    // Appended before the stream is tested, since the last short read sets the fail bit and still
    // delivers bytes.
    text.append(chunk, static_cast<size_t>(in.gcount()));
    if (!in) break;
  }
  if (text.size() > maxBytes) {
    error = "larger than " + SizeText(maxBytes);
    return false;
  }
  // Reaching the end sets only the eof and fail bits, so bad() singles out a real read error. An
  // empty stream succeeds with an empty text.
  if (in.bad()) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

bool ReadCappedFile(const std::string& path, size_t maxBytes, std::string& text,
                    std::string& error) {
  // Passing `ec` selects the overload that does not throw. If the path cannot be examined, the
  // answer is false and the attempt to open it decides.
  std::error_code ec;
  std::ifstream in;
  // A folder opens like a file and fails only when read.
  if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    error = "cannot read the file";
    return false;
  }
  return ReadCapped(in, maxBytes, text, error);
}

StoredValues TakeStoredValues(const eng::Prefs& prefs) {
  StoredValues out;
  for (const std::string& key : prefs.Keys()) {
    // The stored type picks the getter, and with it the variant alternative that later decides how
    // the value is written as JSON.
    switch (prefs.TypeOf(key)) {
      case eng::Prefs::Type::Int:
        out.push_back({key, prefs.GetInt(key)});
        break;
      case eng::Prefs::Type::Float:
        out.push_back({key, prefs.GetFloat(key)});
        break;
      case eng::Prefs::Type::String:
        out.push_back({key, prefs.GetString(key)});
        break;
      case eng::Prefs::Type::None:
        break;
    }
  }
  return out;
}

void PutStoredValues(const StoredValues& values, eng::Prefs& prefs) {
  // Adds to what `prefs` already holds: keys that are not in the list are not touched, so an exact
  // copy needs an empty store to start from.
  for (const StoredValue& v : values) {
    if (const int* i = std::get_if<int>(&v.value))
      prefs.SetInt(v.key, *i);
    else if (const float* f = std::get_if<float>(&v.value))
      prefs.SetFloat(v.key, *f);
    else
      prefs.SetString(v.key, std::get<std::string>(v.value));
  }
}

bool StoreRecordText(const StoredValues& values, std::string& text, std::string& error) {
  // The ordered type keeps the keys in the order of `values`. Starting from object() makes an
  // empty list come out as {"store":{}} and not as null.
  nlohmann::ordered_json store = nlohmann::ordered_json::object();
  for (const StoredValue& v : values) {
    if (const int* i = std::get_if<int>(&v.value)) {
      store[v.key] = *i;
    } else if (const float* f = std::get_if<float>(&v.value)) {
      if (!std::isfinite(*f)) {
        error = "the stored value \"" + v.key +
                "\" is not a finite number; a recording cannot carry it";
        return false;
      }
      // As a double, which holds the float exactly; JSON writes it with a fraction (2.0), so
      // that it reads back as a number, not as a whole number.
      store[v.key] = static_cast<double>(*f);
    } else {
      store[v.key] = std::get<std::string>(v.value);
    }
  }
  try {
    // Without an indent, dump() stays on one line. `text` is assigned only after it returns, so a
    // throw leaves the caller's text as it was.
    text = nlohmann::ordered_json({{"store", std::move(store)}}).dump();
  } catch (const nlohmann::json::exception&) {
    // Only a text that is not UTF-8 fails to be written; the key may be one too.
    error = "a stored value or key is not UTF-8 text; a recording cannot carry it";
    return false;
  }
  return true;
}

bool ReadScriptFile(const std::string& path, bool exact, eng::ScriptedInput& script,
                    StoredValues* store, std::string& error) {
  std::string text;
  if (!ReadCappedFile(path, kMaxScriptBytes, text, error)) return false;
  eng::Json j;
  if (!eng::ParseJsonText(text, j, error)) return false;
  text = std::string();  // the parsed list holds it all now
  if (j.is_array() && !j.empty() && eng::ScriptedInput::IsStoreRecord(j[0])) {
    // Parsed into a local first, so a bad record leaves `*store` alone. The record is checked even
    // when `store` is null, so a malformed one fails the load either way.
    StoredValues values;
    if (!ReadStoreRecord(j[0], values, error)) return false;
    if (store) *store = std::move(values);
  }
  // ParseList gets the whole list, the store record included. It can still fail here, after
  // `*store` has been filled.
  return script.ParseList(j, error, exact);
}

}  // namespace runtime
