/*
 * Turns text from settings files and the command line into typed values that have been checked
 * against declarations. Constructing a Setting registers its SettingDecl in the one
 * SettingRegistry. LoadFile and SetAssignment split their input into key and text and pass both to
 * SettingValues::Set, which finds the declaration, lets ParseSetting convert and check the text,
 * and stores the result. A key must therefore be declared before a value for it can be set.
 * Failures come back as false with a message for the user. The same declarations feed the usage
 * text and the hints for mistyped keys.
 */
#include "engine/settings/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

#include "engine/core/assert.h"

namespace eng {

std::string UserDataFolder() {
  // Without either variable: the working folder. (Made here rather than assigned in an else:
  // GCC 12 at -O3 takes that assignment for an overlapping copy, a false -Wrestrict.)
  std::string base = ".";
  // A relative or empty XDG_DATA_HOME counts as unset and HOME is tried next: "data" is skipped,
  // "/data" is taken as it is.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0]) {
    base = std::string(home) + "/.local/share";
  }
  return base + "/" + kProductName;
}

// Registry --------------------------------------------------------------------------------------

SettingRegistry& SettingRegistry::Get() {
  // Built on first use, so that Setting objects at namespace scope can register during static
  // initialisation, whichever source file is initialised first.
  static SettingRegistry r;
  return r;
}

void SettingRegistry::Add(SettingDecl decl) {
  // A second declaration of a key is dropped: the first one stays in force.
  const bool added = decls_.emplace(decl.key, decl).second;
  ENGINE_ASSERT(added, "a setting key is declared twice");
}

const SettingDecl* SettingRegistry::Find(std::string_view key) const {
  // The map compares with std::less<>, so a string_view is looked up without building a
  // std::string.
  auto it = decls_.find(key);
  return it == decls_.end() ? nullptr : &it->second;
}

std::vector<const SettingDecl*> SettingRegistry::All() const {
  std::vector<const SettingDecl*> out;
  // Bound by reference because the addresses are handed out. Map nodes stay in place when more
  // settings are added, so the pointers remain valid.
  for (const auto& [k, d] : decls_) out.push_back(&d);
  return out;
}

// Parsing ---------------------------------------------------------------------------------------

namespace {

// Returns a view into the caller's text, which must outlive it. The '\r' of a CRLF line end counts
// as space and goes too. The casts matter because std::isspace is undefined for negative char
// values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The phrases must read well both after "expected" in ParseSetting's errors and before "; default"
// in DescribeSettings.
const char* TypeName(SettingType t) {
  switch (t) {
    case SettingType::Flag:
      return "true or false";
    case SettingType::Int:
      return "a whole number";
    case SettingType::Number:
      return "a number";
    case SettingType::Text:
      return "text";
  }
  return "a value";
}

// Checks the inclusive limits; a missing limit is not checked. With limits 64 to 16384, 64 passes
// and 63 gives "window.width: 63 is out of range (64 to 16384)". The numbers go through
// FormatNumber, which drops trailing zeros.
bool InRange(const SettingDecl& d, double v, std::string& error) {
  const SettingLimits& l = d.limits;
  if ((l.min && v < *l.min) || (l.max && v > *l.max)) {
    error = d.key + ": " + Setting<float>::FormatNumber(v) + " is out of range";
    if (l.min && l.max)
      error += " (" + Setting<float>::FormatNumber(*l.min) + " to " +
               Setting<float>::FormatNumber(*l.max) + ")";
    else if (l.min)
      error += " (at least " + Setting<float>::FormatNumber(*l.min) + ")";
    else
      error += " (at most " + Setting<float>::FormatNumber(*l.max) + ")";
    return false;
  }
  return true;
}

// Levenshtein distance: the fewest single-character insertions, deletions and replacements that
// turn a into b. One row of the table is kept and overwritten for each character of a. "widht"
// against "width" gives 2, as a swap of neighbours costs two replacements.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Here row[j] still belongs to the previous row, while row[j - 1] is already the new one.
      // The old value is saved because it is the diagonal neighbour of the next column.
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] != b[j - 1] ? 1 : 0)});
      diag = up;
    }
  }
  return row[b.size()];
}

std::string UnknownKey(std::string_view key) {
  std::string text = "unknown setting \"" + std::string(key) + "\"";
  const SettingDecl* best = nullptr;
  size_t bestDistance = 4;  // suggest only near misses
  for (const SettingDecl* d : SettingRegistry::Get().All()) {
    const size_t dist = EditDistance(key, d->key);
    // Strictly smaller, so among equally close keys the first in key order is suggested. Starting
    // from 4, a distance of up to 3 is accepted.
    if (dist < bestDistance) {
      bestDistance = dist;
      best = d;
    }
  }
  if (best) text += " (did you mean \"" + best->key + "\"?)";
  return text;
}

}  // namespace

// Writes `out` on success only. The alternative stored follows the declared type (bool, long long,
// double or std::string), and Settings::Get relies on that: std::get throws if the variant holds
// another one.
bool ParseSetting(const SettingDecl& d, std::string_view text, SettingValue& out,
                  std::string& error) {
  // Quotes as chars: `"\"" + std::string&&` is a false -Wrestrict for GCC 12 at -O3.
  const std::string shown = '"' + std::string(text) + '"';
  switch (d.type) {
    case SettingType::Flag: {
      const std::string v = Lower(text);
      if (v == "true" || v == "1" || v == "yes" || v == "on") {
        out = true;
      } else if (v == "false" || v == "0" || v == "no" || v == "off") {
        out = false;
      } else {
        error = d.key + ": expected true or false, not " + shown;
        return false;
      }
      return true;
    }
    case SettingType::Int: {
      long long v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // from_chars skips no leading space, takes no '+' and stops at the first character that does
      // not fit, so the end check rejects "12px". 3000000000 fits a long long but not an int; it
      // is refused here so that the cast in Settings::Get loses nothing.
      if (ec != std::errc() || p != text.data() + text.size() ||
          v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        error = d.key + ": expected " + TypeName(d.type) + ", not " + shown;
        return false;
      }
      if (!InRange(d, static_cast<double>(v), error)) return false;
      out = v;
      return true;
    }
    case SettingType::Number: {
      double v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // from_chars also reads "inf" and "nan". NaN would slip through InRange, where each
      // comparison with it is false, so it has to be stopped here. 1e39 is finite as a double but
      // too large for the float that Settings::Get returns.
      if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v) ||
          std::fabs(v) > std::numeric_limits<float>::max()) {
        error = d.key + ": expected " + TypeName(d.type) + ", not " + shown;
        return false;
      }
      if (!InRange(d, v, error)) return false;
      out = v;
      return true;
    }
    case SettingType::Text: {
      const auto& choices = d.limits.choices;
      // The match is exact, including case, unlike for flags. An empty list accepts any text.
      if (!choices.empty() && std::find(choices.begin(), choices.end(), text) == choices.end()) {
        error = d.key + ": " + shown + " is not one of";
        for (size_t i = 0; i < choices.size(); ++i)
          error += (i ? ", \"" : " \"") + choices[i] + "\"";
        return false;
      }
      out = std::string(text);
      return true;
    }
  }
  return false;
}

// Values ----------------------------------------------------------------------------------------

bool SettingValues::Set(std::string_view key, std::string_view text, std::string& error) {
  const SettingDecl* d = SettingRegistry::Get().Find(key);
  if (!d) {
    error = UnknownKey(key);
    return false;
  }
  // Parsed into a local first, so a bad text leaves an earlier value of the key in place. A good
  // one replaces it: the last value given wins.
  SettingValue v;
  if (!ParseSetting(*d, text, v, error)) return false;
  values_.insert_or_assign(std::string(key), std::move(v));
  return true;
}

bool SettingValues::SetAssignment(std::string_view assignment, std::string& error) {
  const size_t eq = assignment.find('=');
  const std::string_view key = Trim(assignment.substr(0, eq));
  // Must come before eq + 1 is used: npos + 1 wraps to 0, and the whole argument would be taken as
  // the value.
  if (eq == std::string_view::npos || key.empty()) {
    error = "expected key=value, not \"" + std::string(assignment) + "\"";
    return false;
  }
  // The text after the first '=' is passed on untouched, without the trimming and unquoting of
  // LoadFile. "window.width= 5" therefore fails, as the number parser does not accept the space.
  return Set(key, assignment.substr(eq + 1), error);
}

// Each line is stored as soon as it is read, so after an error the values from the lines before it
// remain set.
bool SettingValues::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read settings file \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  // Read a character at a time against both caps, so that an endless line or file (a device,
  // a pipe) ends with an error instead of being held whole.
  std::streambuf* buf = in.rdbuf();
  // The file buffer throws when a read fails (a folder opens like a file, and so do files
  // whose reads fail); that is an unreadable file like any other.
  std::string readError;
  auto next = [&]() -> int {
    try {
      // Returned as an int so that a byte of 0xFF stays distinct from end of file.
      return buf->sbumpc();
    } catch (const std::ios_base::failure& e) {
      readError = e.code() ? e.code().message() : std::string(e.what());
      return std::char_traits<char>::eof();
    }
  };
  size_t total = 0;
  std::string line;
  for (int number = 1;; ++number) {
    const std::string where = path + ":" + std::to_string(number) + ": ";
    line.clear();
    bool ended = false;  // end of file reached before a newline
    for (;;) {
      const int c = next();
      // Tested before end of file, because next() returns eof for a failed read as well; the other
      // way round, a broken read would pass for a short file.
      if (!readError.empty()) {
        error = "cannot read settings file \"" + path + "\": " + readError;
        return false;
      }
      if (c == std::char_traits<char>::eof()) {
        ended = true;
        break;
      }
      // Newlines count here but not towards the line limit. A file of exactly
      // kMaxSettingsFileBytes is accepted; one byte more is an error.
      if (++total > kMaxSettingsFileBytes) {
        error = "settings file \"" + path + "\" is larger than " +
                std::to_string(kMaxSettingsFileBytes) + " bytes";
        return false;
      }
      if (c == '\n') break;
      if (line.size() >= kMaxSettingsLineBytes) {
        error = where + "line longer than " + std::to_string(kMaxSettingsLineBytes) + " bytes";
        return false;
      }
      line.push_back(static_cast<char>(c));
    }
    // The file ended right after a newline, or was empty. A last line without a newline is still
    // handled below.
    if (ended && line.empty()) break;
    std::string_view s = Trim(line);
    if (s.empty() || s.front() == '#') continue;
    const size_t eq = s.find('=');
    const std::string_view key = eq == std::string_view::npos ? s : Trim(s.substr(0, eq));
    if (eq == std::string_view::npos || key.empty()) {
      error = where + "expected key = value, not \"" + std::string(s) + "\"";
      return false;
    }
    std::string_view value = Trim(s.substr(eq + 1));
    // Trimming came first, so spaces inside the quotes survive: `" a "` gives ` a `. The size
    // check keeps a lone quote, which is both front and back, from being cut.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    std::string why;
    if (!Set(key, value, why)) {
      error = where + why;
      return false;
    }
    if (ended) break;
  }
  if (in.bad()) {
    error = "cannot read settings file \"" + path + "\"";
    return false;
  }
  return true;
}

const SettingValue* SettingValues::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::string DescribeSettings() {
  std::string out;
  for (const SettingDecl* d : SettingRegistry::Get().All()) {
    std::string head = "  " + d->key;
    // The indented key is padded to 22 characters, so the help texts line up for keys of up to 20
    // characters; a longer key pushes its own help to the right.
    if (head.size() < 22) head.resize(22, ' ');
    out += head + " " + d->help + " (" + TypeName(d->type) + "; default " +
           (d->defaultText.empty() ? std::string("empty") : d->defaultText) + ")\n";
  }
  return out;
}

}  // namespace eng
