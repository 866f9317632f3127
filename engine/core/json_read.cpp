#include "engine/core/json_read.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace eng {

namespace {

// The JSON library's message without its "[json.exception.kind.N] " prefix.
std::string Reason(const std::exception& e) {
  std::string s = e.what();
  if (s.rfind("[json.exception.", 0) == 0)
    if (size_t close = s.find("] "); close != std::string::npos) s.erase(0, close + 2);
  return s;
}

// Builds the document like the library's own DOM parser, keeping track of where it is and
// refusing text nested deeper than the limit.
class TrackingSax {
 public:
  using Dom = nlohmann::detail::json_sax_dom_parser<Json>;
  using Int = Json::number_integer_t;
  using Uint = Json::number_unsigned_t;
  using Float = Json::number_float_t;
  using String = Json::string_t;
  using Binary = Json::binary_t;

  TrackingSax(Json& out, size_t maxDepth)
      : dom_(out, /*allow_exceptions=*/false), maxDepth_(maxDepth) {}

  bool null() { return Value(dom_.null()); }
  bool boolean(bool v) { return Value(dom_.boolean(v)); }
  bool number_integer(Int v) { return Value(dom_.number_integer(v)); }
  bool number_unsigned(Uint v) { return Value(dom_.number_unsigned(v)); }
  bool number_float(Float v, const String& s) { return Value(dom_.number_float(v, s)); }
  bool string(String& v) {
    if (!frames_.empty() && frames_.back().object) {
      Frame& f = frames_.back();
      if (f.key == "name") f.name = v;
      if (f.key == "type") f.type = v;
    }
    return Value(dom_.string(v));
  }
  bool binary(Binary& v) { return Value(dom_.binary(v)); }
  bool start_object(std::size_t n) { return Open(true) && dom_.start_object(n); }
  bool key(String& k) {
    frames_.back().key = k;
    return dom_.key(k);
  }
  bool end_object() { return Close(dom_.end_object()); }
  bool start_array(std::size_t n) { return Open(false) && dom_.start_array(n); }
  bool end_array() { return Close(dom_.end_array()); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    reason_ = Reason(e);
    return false;
  }

  /// Where the parser stopped and why.
  std::string Describe() const {
    std::string objectPath, field;
    for (const Frame& f : frames_) {
      if (f.object) {
        if (!f.name.empty()) objectPath += (objectPath.empty() ? "" : "/") + f.name;
        field = f.key.empty() ? "" : (f.type.empty() ? f.key : f.type + "." + f.key);
      } else if (!field.empty()) {
        // Appended piece by piece: GCC 12 at -O3 takes `"[" + std::string&&` for an overlapping
        // copy (a false -Wrestrict) once this is inlined into ParseJsonText.
        field += '[';
        field += std::to_string(f.index);
        field += ']';
      }
    }
    std::string text;
    if (!objectPath.empty()) text += "object \"" + objectPath + "\": ";
    if (!field.empty()) text += "field \"" + field + "\": ";
    return text + (reason_.empty() ? "unreadable text" : reason_);
  }

 private:
  struct Frame {
    bool object = false;
    size_t index = 0;  // lists: position of the next element
    std::string key;   // objects: member being read
    std::string name;  // objects: their "name" text, once read
    std::string type;  // objects: their "type" text, once read
  };

  bool Open(bool object) {
    if (frames_.size() >= maxDepth_) {
      reason_ = "nested deeper than " + std::to_string(maxDepth_) + " levels";
      return false;
    }
    frames_.push_back({object, 0, {}, {}, {}});
    return true;
  }
  bool Close(bool ok) {
    frames_.pop_back();
    return Value(ok);
  }
  // A finished value moves a list on and ends the member an object was reading, so that a
  // fault between members is not laid at the last one.
  bool Value(bool ok) {
    if (frames_.empty()) return ok;
    if (frames_.back().object)
      frames_.back().key.clear();
    else
      ++frames_.back().index;
    return ok;
  }

  Dom dom_;
  size_t maxDepth_;
  std::vector<Frame> frames_;
  std::string reason_;
};

}  // namespace

bool ParseJsonText(std::string_view text, Json& out, std::string& error, JsonReadLimits limits) {
  out = nullptr;
  try {
    Json parsed;
    TrackingSax sax(parsed, limits.maxDepth);
    if (!Json::sax_parse(text, &sax, Json::input_format_t::json, /*strict=*/true,
                         /*ignore_comments=*/true)) {
      error = sax.Describe();
      return false;
    }
    out = std::move(parsed);
    return true;
  } catch (const std::exception& e) {
    // The DOM parser does not throw with exceptions off; this is the allocator giving up.
    error = Reason(e);
    return false;
  }
}

}  // namespace eng
