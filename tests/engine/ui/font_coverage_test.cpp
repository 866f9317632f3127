// Every Chinese text the game shows must render without a missing glyph: the assets and the
// game's source folders are scanned on every run (string values of JSON files, string
// literals of C++ files) and the renderer's font must hold every character of every text that
// contains a Chinese character.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/render/text.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;

bool IsHan(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F);
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

/// Appends a \u / \U escape's UTF-8 to `out` (text[i] is the 'u' or 'U'); returns the index of
/// its last digit.
size_t DecodeUniversal(const std::string& text, size_t i, std::string& out) {
  const size_t digits = text[i] == 'u' ? 4 : 8;
  if (i + digits >= text.size()) return i;
  out += Utf8(static_cast<char32_t>(std::stoul(text.substr(i + 1, digits), nullptr, 16)));
  return i + digits;
}

/// The string literals of a C++ source text (comments and character literals skipped).
std::vector<std::string> StringLiterals(const std::string& t) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < t.size()) {
    if (t.compare(i, 2, "//") == 0) {
      i = t.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (t.compare(i, 2, "/*") == 0) {
      i = t.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
      continue;
    }
    if (t[i] == 'R' && i + 1 < t.size() && t[i + 1] == '"') {
      const size_t open = t.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + t.substr(i + 2, open - i - 2) + "\"";
      const size_t end = t.find(close, open + 1);
      if (end == std::string::npos) break;
      out.push_back(t.substr(open + 1, end - open - 1));
      i = end + close.size();
      continue;
    }
    if (t[i] == '\'') {
      // A digit separator (1'000) or a character literal.
      if (i > 0 && std::isxdigit(static_cast<unsigned char>(t[i - 1]))) {
        ++i;
        continue;
      }
      for (++i; i < t.size() && t[i] != '\''; ++i)
        if (t[i] == '\\') ++i;
      ++i;
      continue;
    }
    if (t[i] == '"') {
      std::string s;
      for (++i; i < t.size() && t[i] != '"'; ++i) {
        if (t[i] == '\\' && i + 1 < t.size()) {
          ++i;
          if (t[i] == 'u' || t[i] == 'U') {
            i = DecodeUniversal(t, i, s);
          } else {
            s += t[i] == 'n' ? '\n' : t[i];
          }
          continue;
        }
        s += t[i];
      }
      out.push_back(s);
      ++i;
      continue;
    }
    ++i;
  }
  return out;
}

void JsonStrings(const nlohmann::json& j, std::vector<std::string>& out) {
  if (j.is_string()) {
    out.push_back(j.get<std::string>());
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      out.push_back(it.key());
      JsonStrings(it.value(), out);
    }
  } else if (j.is_array()) {
    for (const auto& e : j) JsonStrings(e, out);
  }
}

/// Characters that must render: every non-ASCII character of a text holding a Chinese one,
/// each with a place where it was found.
using Found = std::map<char32_t, std::string>;
void AddTexts(const std::vector<std::string>& texts, const std::string& where, Found& found) {
  for (const std::string& text : texts) {
    const std::u32string cps = eng::DecodeUtf8(text);
    if (std::none_of(cps.begin(), cps.end(), IsHan)) continue;
    for (char32_t c : cps)
      if (c >= 0x80) found.emplace(c, where);
  }
}

Found ScanFolder(const fs::path& root, std::vector<std::string>& errors) {
  Found found;
  if (!fs::exists(root)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& p = entry.path();
    const std::string ext = p.extension().string();
    std::vector<std::string> texts;
    if (ext == ".json") {
      const nlohmann::json j = nlohmann::json::parse(ReadFile(p), nullptr, false, true);
      if (j.is_discarded()) {
        errors.push_back(p.string() + ": not readable JSON");
        continue;
      }
      JsonStrings(j, texts);
    } else if (ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl") {
      texts = StringLiterals(ReadFile(p));
    } else {
      continue;
    }
    AddTexts(texts, p.string(), found);
  }
  return found;
}

TEST(UiFont, ScannerTakesStringLiteralsOnly) {
  std::vector<std::string> errors;
  const Found found = ScanFolder(fs::path(SCOPESHOT_FIXTURES) / "scan", errors);
  EXPECT_TRUE(errors.empty());
  std::string chars;
  for (const auto& [c, where] : found) chars += Utf8(c);
  // 开始 游戏 继续 原始 字符串 中, and nothing from the comments (注释, 块, 引号, 行尾...).
  std::set<char32_t> got;
  for (const auto& [c, where] : found) got.insert(c);
  std::set<char32_t> want;
  for (char32_t c : eng::DecodeUtf8("开始游戏继续原始字符串中")) want.insert(c);
  EXPECT_EQ(got, want) << chars;
}

TEST(UiFont, FontCoversEveryChineseCharacterOfTheGame) {
  std::vector<std::string> errors;
  Found found;
  for (const char* folder : {"assets", "framework", "ui", "gameplay", "platform", "ads", "app"}) {
    Found f = ScanFolder(fs::path(SCOPESHOT_SOURCE_ROOT) / folder, errors);
    found.insert(f.begin(), f.end());
  }
  for (const std::string& e : errors) ADD_FAILURE() << e;

  uitest::UiWorld u(64, 64);
  eng::TextEngine& text = u.renderer->text();
  ASSERT_TRUE(text.available()) << "no CJK font on this system";
  // The check itself can fail: a private-use character is in no font.
  EXPECT_GT(text.Layout("\xEE\x80\x80", {}).missingGlyphs, 0);
  std::string missing;
  for (const auto& [c, where] : found)
    if (text.Layout(Utf8(c), {}).missingGlyphs > 0)
      missing += "  " + Utf8(c) + " (" + where + ")\n";
  EXPECT_TRUE(missing.empty()) << "the font " << text.fontPath() << " lacks:\n" << missing;
  std::cout << "[ font ] " << found.size()
            << " characters of the game's Chinese texts checked against " << text.fontPath()
            << "\n";
}

}  // namespace
