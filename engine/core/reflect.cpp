/*
 * Carries out the by-name side of the type system: it looks up types, fields and methods, converts
 * call arguments, and reads, copies and writes field values. Loading runs through ReadFields,
 * which finds the FieldInfo for a key and calls its read function with a LoadContext. That
 * context's `field` text is kept up to date on the way, so that Fail can say where a file is
 * wrong. Fail throws a LoadError, so a failed read can leave its object partly filled. Operation
 * names in event lists are checked in a deferred step.
 */
#include "engine/core/reflect.h"

#include <cmath>
#include <sstream>

#include "engine/core/data_asset.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"

namespace eng {

std::string Arg::Describe() const {
  switch (kind) {
    case Kind::None:
      return "(none)";
    case Kind::Text:
      return "\"" + text + "\"";
    case Kind::Number: {
      std::ostringstream s;
      s << number;
      return s.str();
    }
    case Kind::Flag:
      return flag ? "true" : "false";
  }
  return "?";
}

// The first entry with the name wins, so table order decides between duplicates.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (const auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

// Follows the base chain by address. A type is also itself, and two infos with equal names still
// count as different types.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

bool detail::TypeIsA(const TypeInfo& type, const TypeInfo& base) {
  return type.IsA(base);
}

TypeRegistry& TypeRegistry::Get() {
  // Built on first use, so the registrations ENGINE_REGISTER runs during static initialisation can
  // come in any order across source files.
  static TypeRegistry r;
  return r;
}

void TypeRegistry::Add(const TypeInfo* info) {
  // The registry does not own the info, which has to outlive its entry. A second type with the
  // same simple name replaces the first.
  types_[info->name] = info;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : types_) out.push_back(t);
  return out;
}

namespace {
// Converts an argument to the kind an operation takes, where that is exact.
bool Convert(const Arg& in, Arg::Kind want, Arg& out) {
  // An operation that takes no argument accepts whatever was passed, and the argument is handed on
  // unchanged.
  if (in.kind == want || want == Arg::Kind::None) {
    out = in;
    return true;
  }
  switch (want) {
    case Arg::Kind::Text:
      // A missing argument becomes the empty value of the wanted kind: "" here, 0 and false in the
      // cases below.
      if (in.kind == Arg::Kind::None) {
        out = Arg::Text("");
        return true;
      }
      out = Arg::Text(in.kind == Arg::Kind::Flag ? (in.flag ? "true" : "false")
                                                 : Arg::Number(in.number).Describe());
      return true;
    case Arg::Kind::Number:
      if (in.kind == Arg::Kind::None) {
        out = Arg::Number(0);
        return true;
      }
      if (in.kind == Arg::Kind::Flag) {
        out = Arg::Number(in.flag ? 1 : 0);
        return true;
      }
      if (in.kind == Arg::Kind::Text) {
        char* end = nullptr;
        double v = std::strtod(in.text.c_str(), &end);
        // strtod stops at the first character it cannot use, so the whole text has to be consumed:
        // "2.5" passes and "2.5m" fails. Empty text needs its own test because `end` would already
        // sit on the terminator and the result would be 0. The finite test refuses "inf", "nan"
        // and overflow such as "1e999".
        if (in.text.empty() || *end != '\0' || !std::isfinite(v)) return false;
        out = Arg::Number(v);
        return true;
      }
      return false;
    case Arg::Kind::Flag:
      if (in.kind == Arg::Kind::None) {
        out = Arg::Flag(false);
        return true;
      }
      if (in.kind == Arg::Kind::Number) {
        out = Arg::Flag(in.number != 0);
        return true;
      }
      // Just these two exact words convert; "True" or "1" as text makes the call fail.
      if (in.kind == Arg::Kind::Text && (in.text == "true" || in.text == "false")) {
        out = Arg::Flag(in.text == "true");
        return true;
      }
      return false;
    default:
      return false;
  }
}
}  // namespace

// False means that nothing was called, either because the name is unknown or because the argument
// does not convert. `self` must already be the pointer that TypeInfo::self yields for `type`,
// since the tables take a void* and cannot check it.
bool CallMethod(const TypeInfo& type, void* self, std::string_view name, const Arg& arg) {
  const MethodInfo* m = type.FindMethod(name);
  if (!m) return false;
  Arg a;
  if (!Convert(arg, m->arg, a)) return false;
  m->call(self, a);
  return true;
}

// Empty parts are left out. With all of them set the result reads like: a.json: object "Root/Arm":
// field "Gun.range": no such field.
std::string LoadContext::Describe(const std::string& message) const {
  std::string text = file.empty() ? std::string("(memory)") : file;
  if (!objectPath.empty()) text += ": object \"" + objectPath + "\"";
  if (!field.empty()) text += ": field \"" + field + "\"";
  return text + ": " + message;
}

void LoadContext::Fail(const std::string& message) const {
  throw LoadError(Describe(message));
}

std::string DescribeJsonType(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a flag";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "text";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unreadable value";
  }
}

namespace detail {

// Appends the base's fields and methods to `info`, each wrapped to convert the object pointer
// first. Passing the derived void* straight through would break where the base part sits at
// another address. The wrappers hold copies of the base's functions, so later changes to the base
// table do not reach `info`.
void InheritTables(TypeInfo& info, const TypeInfo& base, void* (*selfToTracked)(void*)) {
  // The base tables expect the base's own pointer; convert through the common Tracked base.
  auto toBase = [selfToTracked, baseSelf = base.self](void* self) {
    return baseSelf(static_cast<Tracked*>(selfToTracked(self)));
  };
  for (const auto& f : base.fields) {
    FieldInfo g;
    g.name = f.name;
    g.read = [toBase, r = f.read](void* self, const Json& j, LoadContext& ctx) {
      r(toBase(self), j, ctx);
    };
    g.copy = [toBase, c = f.copy](const void* s, void* d, CopyContext& ctx) {
      // The const is cast away to get through toBase; the wrapped copy function takes its source
      // as const again.
      c(toBase(const_cast<void*>(s)), toBase(d), ctx);
    };
    g.write = [toBase, w = f.write](const void* self) {
      return w(toBase(const_cast<void*>(self)));
    };
    info.fields.push_back(std::move(g));
  }
  for (const auto& m : base.methods) {
    MethodInfo n{m.name, m.arg,
                 [toBase, c = m.call](void* self, const Arg& a) { c(toBase(self), a); }};
    info.methods.push_back(std::move(n));
  }
}

// Reads the keys of `j` into `self` and fails on one that is neither reserved nor a field. Fields
// the file does not mention keep the values they had before the call.
void ReadFields(const TypeInfo& type, void* self, const Json& j, LoadContext& ctx,
                std::initializer_list<std::string_view> reservedKeys) {
  const std::string outer = ctx.field;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    bool reserved = false;
    for (auto r : reservedKeys) reserved = reserved || r == key;
    if (reserved) continue;
    // The type name starts the label at the top level, as in "Gun.range". When a field read is
    // already under way its label takes that place, so key "x" inside "Gun.recoil" becomes
    // "Gun.recoil.x".
    std::string label = (outer.empty() ? type.name : outer) + "." + key;
    const FieldInfo* f = type.FindField(key);
    ctx.field = label;
    if (!f) ctx.Fail("no such field");
    f->read(self, it.value(), ctx);
  }
  // Skipped when a read throws, which leaves the label of the failing field in place for a caller
  // that catches the exception and calls Describe.
  ctx.field = outer;
}

namespace {
// A list element as a float; a value too large for one fails the load.
float VecElement(const Json& e, LoadContext& ctx) {
  const float v = static_cast<float>(e.get<double>());
  if (!std::isfinite(v)) ctx.Fail(e.dump() + " does not fit the field");
  return v;
}

// What a field of `kind` with `n` numbers takes, for load errors.
std::string VecExpected(VecKind kind, int n) {
  switch (kind) {
    case VecKind::Colour:
      return "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or a list of 3 or 4 numbers)";
    case VecKind::Rotation:
      return "a list of " + std::to_string(n) + " numbers (a rotation in degrees)";
    case VecKind::Vector:
      break;
  }
  return "a list of " + std::to_string(n) + " numbers (a vector)";
}

// What a value is, as a load error of a vector field quotes it.
std::string VecGot(const Json& j) {
  if (j.is_string()) return "text \"" + log::Excerpt(j.get<std::string>()) + "\"";
  if (j.is_array()) return "a list of " + std::to_string(j.size()) + " values";
  return DescribeJsonType(j);
}
}  // namespace

// `out` must have room for `n` floats. The size check keeps the element loop inside that, and it
// depends on `fail` not returning, which holds because ctx.Fail throws. Elements ahead of a bad
// one have already been stored when the load fails.
void ReadVec(const Json& j, float* out, int n, LoadContext& ctx, VecKind kind) {
  auto fail = [&](const std::string& got) {
    ctx.Fail("expected " + VecExpected(kind, n) + ", got " + got);
  };
  if (j.is_string() && n >= 3) {
    // Colours as "#RRGGBB" or "#RRGGBBAA".
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // The last entry starts at 255 so that the form without alpha comes out opaque.
      unsigned v[4] = {0, 0, 0, 255};
      // Takes two hex digits per pass after the '#'. "#FF8000" gives 255, 128 and 0, stored as 1,
      // about 0.502 and 0, and the loop ends before touching alpha.
      for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        char* end = nullptr;
        std::string part = s.substr(1 + i * 2, 2);
        v[i] = static_cast<unsigned>(std::strtoul(part.c_str(), &end, 16));
        if (*end != '\0') fail(VecGot(j));
      }
      for (int i = 0; i < n && i < 4; ++i) out[i] = static_cast<float>(v[i]) / 255.0f;
      return;
    }
  }
  // A colour may leave out its alpha.
  const bool noAlpha = kind == VecKind::Colour && n == 4 && j.is_array() && j.size() == 3;
  if (!j.is_array() || (static_cast<int>(j.size()) != n && !noAlpha)) fail(VecGot(j));
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) fail(DescribeJsonType(j[i]) + " at [" + std::to_string(i) + "]");
    out[i] = VecElement(j[i], ctx);
  }
  if (noAlpha) out[3] = 1.0f;
}

// The target's dynamic type picks the shape: an object gives {"ref": "Root/Door"}, a component
// adds its type name under "component", and a data asset gives its resource path. No target, or
// another kind of Tracked, is written as null.
Json WriteRef(const Tracked* t) {
  if (!t) return nullptr;
  if (auto* go = dynamic_cast<const GameObject*>(t)) return Json{{"ref", go->Path()}};
  if (auto* c = dynamic_cast<const Component*>(t))
    return Json{{"ref", c->gameObject()->Path()}, {"component", c->typeInfo().name}};
  if (auto* a = dynamic_cast<const DataAsset*>(t)) return Json{{"asset", a->resourcePath()}};
  return nullptr;
}

void ReadEventList(const Json& j, EventList& out, LoadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list of calls, got " + DescribeJsonType(j));
  out.calls.clear();
  // Sized once because the deferred steps below keep a reference to their call. The list must not
  // grow or be replaced until those steps have run.
  out.calls.resize(j.size());
  const std::string field = ctx.field;
  for (size_t i = 0; i < j.size(); ++i) {
    // Errors name the entry by position, so the third call of a field "Button.onClick" is reported
    // as "Button.onClick[2]".
    ctx.field = field + "[" + std::to_string(i) + "]";
    const Json& e = j[i];
    if (!e.is_object()) ctx.Fail("expected a call object");
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "operation" && it.key() != "arg" &&
          it.key() != "dynamic")
        ctx.Fail("unknown key \"" + it.key() + "\"");
    if (!e.contains("operation") || !e["operation"].is_string())
      ctx.Fail("a call needs \"operation\" text");
    EventCall& call = out.calls[i];
    call.operation = e["operation"].get<std::string>();
    if (e.contains("arg")) {
      const Json& a = e["arg"];
      if (a.is_string())
        call.arg = Arg::Text(a.get<std::string>());
      else if (a.is_boolean())
        call.arg = Arg::Flag(a.get<bool>());
      else if (a.is_number())
        call.arg = Arg::Number(a.get<double>());
      else if (!a.is_null())
        ctx.Fail("\"arg\" must be text, a number or a flag");
    }
    if (e.contains("dynamic")) {
      if (!e["dynamic"].is_boolean()) ctx.Fail("\"dynamic\" must be true or false");
      call.dynamic = e["dynamic"].get<bool>();
    }
    if (!e.contains("target")) ctx.Fail("a call needs a \"target\"");
    // The target vector does not move after this point: calls were sized above.
    FieldCodec<Ref<Component>>::Read(e["target"], call.target, ctx);
    // Check the operation exists once the target is known.
    ctx.Defer([&call, &ctx, f = ctx.field, op = call.operation] {
      // With no target there is no type to look in, so the check is passed over.
      Component* c = call.target.get();
      if (c && !c->typeInfo().FindMethod(op)) {
        // By the time this step runs ctx.field has moved on, so the label saved while reading is
        // put back for the message.
        ctx.field = f;
        ctx.Fail("type \"" + c->typeInfo().name + "\" has no operation \"" + op + "\"");
      }
    });
  }
  ctx.field = field;
}

// Copies the calls by value and then swaps each target for what the context maps it to, so a
// copied tree can refer to its own components. `src` and `dst` must be different lists, as
// clearing `dst` comes first.
void CopyEventList(const EventList& src, EventList& dst, CopyContext& ctx) {
  dst.calls.clear();
  for (const auto& c : src.calls) {
    EventCall n = c;
    n.target = ctx.Map(c.target);
    dst.calls.push_back(std::move(n));
  }
}

// Writes the keys ReadEventList accepts. "arg" is left out for Kind::None and "dynamic" when
// false, because the reader treats both as optional.
Json WriteEventList(const EventList& l) {
  Json a = Json::array();
  for (const auto& c : l.calls) {
    Json e{{"target", WriteRef(c.target.get())}, {"operation", c.operation}};
    switch (c.arg.kind) {
      case Arg::Kind::Text:
        e["arg"] = c.arg.text;
        break;
      case Arg::Kind::Number:
        e["arg"] = c.arg.number;
        break;
      case Arg::Kind::Flag:
        e["arg"] = c.arg.flag;
        break;
      case Arg::Kind::None:
        break;
    }
    if (c.dynamic) e["dynamic"] = true;
    a.push_back(std::move(e));
  }
  return a;
}

}  // namespace detail
}  // namespace eng
