#pragma once
/// Settings: typed values declared by the code that owns them, given by settings files and the
/// command line.
///
/// Declaring a setting (at namespace scope in the owner's .cpp file):
///   const eng::Setting<int> kWindowWidth{"window.width", 1280, "window width in pixels",
///                                        {.min = 64, .max = 16384}};
/// Reading it:  world.service<eng::Settings>()->Get(kWindowWidth)
///
/// A settings file holds one `key = value` per line; blank lines and lines starting with '#'
/// are ignored; a value may be put in double quotes to keep spaces at its ends. The command line
/// gives single values as `key=value`. An unknown key or a value that does not fit the key's type
/// and limits is an error that names the file and line (or the argument).
///
/// Types: bool (true/false, 1/0, yes/no, on/off), int, float, std::string.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/world.h"

namespace eng {

/// The product's name, used for the user's data folder.
inline constexpr const char* kProductName = "ScopeShot";

/// The folder for the user's data: $XDG_DATA_HOME/ScopeShot, or ~/.local/share/ScopeShot.
/// Not created here.
std::string UserDataFolder();

enum class SettingType { Flag, Int, Number, Text };

/// Accepted values beyond the type: an inclusive range for numbers, a list for texts.
struct SettingLimits {
  std::optional<double> min;
  std::optional<double> max;
  std::vector<std::string> choices;
};

struct SettingDecl {
  std::string key;
  SettingType type = SettingType::Text;
  std::string defaultText;
  std::string help;
  SettingLimits limits;
};

using SettingValue = std::variant<bool, long long, double, std::string>;

/// Every declared setting of the program, by key.
class SettingRegistry {
 public:
  static SettingRegistry& Get();
  /// Adds a declaration; a key declared twice is a programming error (the first one stays).
  void Add(SettingDecl decl);
  const SettingDecl* Find(std::string_view key) const;
  /// In key order.
  std::vector<const SettingDecl*> All() const;

 private:
  std::map<std::string, SettingDecl, std::less<>> decls_;
};

/// Parses `text` for `decl`; false with a message in `error`.
bool ParseSetting(const SettingDecl& decl, std::string_view text, SettingValue& out,
                  std::string& error);

template <class T>
class Setting {
  static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                    std::is_same_v<T, std::string>,
                "settings are bool, int, float or std::string");

 public:
  Setting(std::string key, T defaultValue, std::string help, SettingLimits limits = {})
      : key_(std::move(key)), default_(std::move(defaultValue)) {
    SettingDecl d;
    d.key = key_;
    d.help = std::move(help);
    d.limits = std::move(limits);
    if constexpr (std::is_same_v<T, bool>) {
      d.type = SettingType::Flag;
      d.defaultText = default_ ? "true" : "false";
    } else if constexpr (std::is_same_v<T, int>) {
      d.type = SettingType::Int;
      d.defaultText = std::to_string(default_);
    } else if constexpr (std::is_same_v<T, float>) {
      d.type = SettingType::Number;
      d.defaultText = FormatNumber(default_);
    } else {
      d.type = SettingType::Text;
      d.defaultText = default_;
    }
    SettingRegistry::Get().Add(std::move(d));
  }
  const std::string& key() const { return key_; }
  const T& defaultValue() const { return default_; }

  static std::string FormatNumber(double v);

 private:
  std::string key_;
  T default_;
};

/// Limits of a settings file: far above any hand-written file, low enough that a wrong path
/// (a device, a log) fails quickly.
inline constexpr size_t kMaxSettingsLineBytes = 4096;
inline constexpr size_t kMaxSettingsFileBytes = size_t{1} << 20;

/// Values given by settings files and the command line, each checked against its declaration.
class SettingValues {
 public:
  /// Sets `key` from text. False with `error` for an unknown key or a bad value.
  bool Set(std::string_view key, std::string_view text, std::string& error);
  /// Sets from "key=value" (a command-line argument).
  bool SetAssignment(std::string_view assignment, std::string& error);
  /// Reads a settings file (see above). Stops at the first error, which names file and line;
  /// a line longer than kMaxSettingsLineBytes or a file larger than kMaxSettingsFileBytes is one.
  bool LoadFile(const std::string& path, std::string& error);

  const SettingValue* Find(std::string_view key) const;
  const std::map<std::string, SettingValue, std::less<>>& all() const { return values_; }

 private:
  std::map<std::string, SettingValue, std::less<>> values_;
};

/// The settings of a run, as a World service.
class Settings final : public Service {
 public:
  explicit Settings(SettingValues values = {}) : values_(std::move(values)) {}

  /// The given value, or the setting's default.
  template <class T>
  T Get(const Setting<T>& s) const {
    const SettingValue* v = values_.Find(s.key());
    if (!v) return s.defaultValue();
    if constexpr (std::is_same_v<T, bool>)
      return std::get<bool>(*v);
    else if constexpr (std::is_same_v<T, int>)
      return static_cast<int>(std::get<long long>(*v));
    else if constexpr (std::is_same_v<T, float>)
      return static_cast<float>(std::get<double>(*v));
    else
      return std::get<std::string>(*v);
  }
  bool Set(std::string_view key, std::string_view text, std::string& error) {
    return values_.Set(key, text, error);
  }
  /// True when a file or the command line gave the key.
  bool IsGiven(std::string_view key) const { return values_.Find(key) != nullptr; }
  const SettingValues& values() const { return values_; }

 private:
  SettingValues values_;
};

/// One line per declared setting ("  key  (type, default D)  help"), for usage texts.
std::string DescribeSettings();

template <class T>
std::string Setting<T>::FormatNumber(double v) {
  std::string s = std::to_string(v);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace eng
