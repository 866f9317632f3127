#pragma once
/// Field and operation tables for the type registry (include only in .cpp files: it brings in
/// the JSON library).
///
/// Field types that files can set: bool, integers, float, double, std::string, Vec2/3/4 and
/// Color ([r, g, b, a] or "#RRGGBB[AA]"), Quat (Euler degrees), registered enumerations (name or
/// number), Ref<GameObject>, Ref<component type>, Ref<data-asset type>, EventList, records with a
/// static Reflect(TypeBuilder<R>&), and std::vector of any of these.
///
/// Reference values in files:
///   {"ref": "Canvas/Panel/Button"}                  object by path within the same file
///   {"ref": "Canvas/Panel/Button", "component": "Button"}   a component on it
///   {"asset": "Prefabs/Bullet"}                     a template root (or its component), or a
///                                                   data asset, by resource path
///   null                                            unset

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/event_list.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace eng {

/// A load failure; carries the full message (file, object path, field).
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Context of one file load: where we are (for messages) and how references resolve.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  /// An object of the file being loaded by path; nullptr if none. Valid in deferred steps only.
  virtual GameObject* ResolvePath(std::string_view path) = 0;
  /// The root of a template by resource path; fails the load if missing.
  virtual GameObject* LoadTemplate(std::string_view resourcePath) = 0;
  /// A data asset by resource path; fails the load if missing.
  virtual Tracked* LoadDataAsset(std::string_view resourcePath) = 0;

  /// Runs `step` once every object of the file exists (references by path).
  void Defer(std::function<void()> step) { deferred.push_back(std::move(step)); }
  [[noreturn]] void Fail(const std::string& message) const;
  /// "file: object \"path\": field \"Type.field\": message", as Fail reports it.
  std::string Describe(const std::string& message) const;

  std::string file;        ///< resource path of the file
  std::string objectPath;  ///< object being read
  std::string field;       ///< field being read ("Type.field")
  std::vector<std::function<void()>> deferred;
};

/// Context of one copy: references to originals inside the copied tree map to their copies.
struct CopyContext {
  std::unordered_map<const void*, Tracked*> remap;  // Ref identity -> copy
  template <class T>
  Ref<T> Map(const Ref<T>& r) const {
    auto it = remap.find(r.identity());
    if (it == remap.end()) return r;
    return Ref<T>(static_cast<T*>(it->second));
  }
};

std::string DescribeJsonType(const Json& j);

namespace detail {
template <class T>
concept HasReflect = requires(TypeBuilder<T>& b) {
  T::Reflect(b);
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};

template <class R>
const TypeInfo& RecordType();

GameObject* ResolveRefObject(const Json& j, LoadContext& ctx, bool& isAsset);
/// What a list of numbers stands for, as a load error names it. Vec4 and Color are one type:
/// its fields are colours, and take "#RRGGBB[AA]" text as well.
enum class VecKind { Vector, Rotation, Colour };
void ReadVec(const Json& j, float* out, int n, LoadContext& ctx, VecKind kind = VecKind::Vector);
void ReadEventList(const Json& j, EventList& out, LoadContext& ctx);
void CopyEventList(const EventList& src, EventList& dst, CopyContext& ctx);
Json WriteEventList(const EventList& l);
Json WriteRef(const Tracked* t);
}  // namespace detail

/// How a field type is read, copied and written.
template <class T, class Enable = void>
struct FieldCodec;

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static void Read(const Json& j, T& out, LoadContext& ctx) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) ctx.Fail("expected true or false, got " + DescribeJsonType(j));
      out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer()) ctx.Fail("expected an integer, got " + DescribeJsonType(j));
      // The library converts by a plain cast: a value the field cannot hold would wrap.
      const bool fits =
          j.is_number_unsigned()
              ? j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
              : std::in_range<T>(j.get<int64_t>());
      if (!fits) ctx.Fail(j.dump() + " does not fit the field");
      out = j.get<T>();
    } else {
      if (!j.is_number()) ctx.Fail("expected a number, got " + DescribeJsonType(j));
      const double v = j.get<double>();
      if (!std::isfinite(static_cast<T>(v))) ctx.Fail(j.dump() + " does not fit the field");
      out = static_cast<T>(v);
    }
  }
  static void Copy(const T& s, T& d, CopyContext&) { d = s; }
  static Json Write(const T& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const Json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected text, got " + DescribeJsonType(j));
    out = j.get<std::string>();
  }
  static void Copy(const std::string& s, std::string& d, CopyContext&) { d = s; }
  static Json Write(const std::string& v) { return v; }
};

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static void Read(const Json& j, V& out, LoadContext& ctx) {
    detail::ReadVec(j, &out[0], N, ctx, N == 4 ? detail::VecKind::Colour : detail::VecKind::Vector);
  }
  static void Copy(const V& s, V& d, CopyContext&) { d = s; }
  static Json Write(const V& v) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};

template <>
struct FieldCodec<Quat> {
  static void Read(const Json& j, Quat& out, LoadContext& ctx) {
    Vec3 e;
    detail::ReadVec(j, &e[0], 3, ctx, detail::VecKind::Rotation);
    out = QuatFromEuler(e);
  }
  static void Copy(const Quat& s, Quat& d, CopyContext&) { d = s; }
  static Json Write(const Quat& q) { return FieldCodec<Vec3>::Write(EulerFromQuat(q)); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& j, E& out, LoadContext& ctx) {
    if (j.is_number_integer()) {
      out = static_cast<E>(j.get<long long>());
    } else if (j.is_string()) {
      if (!EnumFromName(j.get<std::string>(), out))
        ctx.Fail("unknown " + detail::EnumTableOf<E>().typeName + " value \"" +
                 j.get<std::string>() + "\"");
    } else {
      ctx.Fail("expected an enumeration name or number, got " + DescribeJsonType(j));
    }
  }
  static void Copy(const E& s, E& d, CopyContext&) { d = s; }
  static Json Write(const E& v) { return EnumName(v); }
};

template <class T>
struct FieldCodec<Ref<T>> {
  static void Read(const Json& j, Ref<T>& out, LoadContext& ctx) {
    out.reset();
    if (j.is_null()) return;
    if constexpr (std::is_base_of_v<Component, T> || std::is_same_v<T, GameObject>) {
      if (!j.is_object() || (!j.contains("ref") && !j.contains("asset")))
        ctx.Fail("expected {\"ref\": path} or {\"asset\": resource}, got " + DescribeJsonType(j));
      std::string component = j.value("component", "");
      auto resolve = [&out, component, field = ctx.field, objectPath = ctx.objectPath,
                      &ctx](GameObject* go) {
        if constexpr (std::is_same_v<T, GameObject>) {
          (void)ctx;  // only a component reference can fail here
          out = Ref<T>(go);
        } else {
          T* found = nullptr;
          for (auto& c : go->components()) {
            if (!component.empty() && c->typeInfo().name != component) continue;
            if (auto* t = Cast<T>(c.get())) {
              found = t;
              break;
            }
          }
          if (!found) {
            ctx.field = field;
            ctx.objectPath = objectPath;
            ctx.Fail("object \"" + go->Path() + "\" has no component of the expected type" +
                     (component.empty() ? "" : " \"" + component + "\""));
          }
          out = Ref<T>(found);
        }
      };
      if (j.contains("asset")) {
        if (!j["asset"].is_string()) ctx.Fail("\"asset\" must be text");
        resolve(ctx.LoadTemplate(j["asset"].get<std::string>()));
      } else {
        if (!j["ref"].is_string()) ctx.Fail("\"ref\" must be text");
        std::string path = j["ref"].get<std::string>();
        ctx.Defer([resolve, path, &ctx, field = ctx.field, objectPath = ctx.objectPath] {
          ctx.field = field;
          ctx.objectPath = objectPath;
          GameObject* go = ctx.ResolvePath(path);
          if (!go) ctx.Fail("no object at path \"" + path + "\"");
          resolve(go);
        });
      }
    } else {
      if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string())
        ctx.Fail("expected {\"asset\": resource}, got " + DescribeJsonType(j));
      Tracked* t = ctx.LoadDataAsset(j["asset"].get<std::string>());
      auto* typed = Cast<T>(t);
      if (!typed)
        ctx.Fail("data asset \"" + j["asset"].get<std::string>() + "\" has the wrong type");
      out = Ref<T>(typed);
    }
  }
  static void Copy(const Ref<T>& s, Ref<T>& d, CopyContext& ctx) { d = ctx.Map(s); }
  static Json Write(const Ref<T>& v) { return detail::WriteRef(v.get()); }
};

template <>
struct FieldCodec<EventList> {
  static void Read(const Json& j, EventList& out, LoadContext& ctx) {
    detail::ReadEventList(j, out, ctx);
  }
  static void Copy(const EventList& s, EventList& d, CopyContext& ctx) {
    detail::CopyEventList(s, d, ctx);
  }
  static Json Write(const EventList& v) { return detail::WriteEventList(v); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& out, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list, got " + DescribeJsonType(j));
    out.clear();
    out.resize(j.size());
    const std::string field = ctx.field;
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.field = field + "[" + std::to_string(i) + "]";
      FieldCodec<T>::Read(j[i], out[i], ctx);
    }
    ctx.field = field;
  }
  static void Copy(const std::vector<T>& s, std::vector<T>& d, CopyContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::Copy(s[i], d[i], ctx);
  }
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(FieldCodec<T>::Write(e));
    return a;
  }
};

/// Plain records with their own field table.
template <class R>
struct FieldCodec<R, std::enable_if_t<std::is_class_v<R> && !std::is_base_of_v<Tracked, R> &&
                                      detail::HasReflect<R>>> {
  static void Read(const Json& j, R& out, LoadContext& ctx);
  static void Copy(const R& s, R& d, CopyContext& ctx) {
    for (auto& f : detail::RecordType<R>().fields) f.copy(&s, &d, ctx);
  }
  static Json Write(const R& v) {
    Json o = Json::object();
    for (auto& f : detail::RecordType<R>().fields) o[f.name] = f.write(&v);
    return o;
  }
};

namespace detail {
/// Reads the members of `j` into the fields of `self` per `type`; unknown keys fail.
void ReadFields(const TypeInfo& type, void* self, const Json& j, LoadContext& ctx,
                std::initializer_list<std::string_view> reservedKeys);
}  // namespace detail

template <class R>
void FieldCodec<R, std::enable_if_t<std::is_class_v<R> && !std::is_base_of_v<Tracked, R> &&
                                    detail::HasReflect<R>>>::Read(const Json& j, R& out,
                                                                  LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected an object, got " + DescribeJsonType(j));
  detail::ReadFields(detail::RecordType<R>(), &out, j, ctx, {});
}

/// Builds the field and operation tables of T.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M>
  TypeBuilder& Field(std::string name, M T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* self, const Json& j, LoadContext& ctx) {
      FieldCodec<M>::Read(j, static_cast<T*>(self)->*member, ctx);
    };
    f.copy = [member](const void* s, void* d, CopyContext& ctx) {
      FieldCodec<M>::Copy(static_cast<const T*>(s)->*member, static_cast<T*>(d)->*member, ctx);
    };
    f.write = [member](const void* self) {
      return FieldCodec<M>::Write(static_cast<const T*>(self)->*member);
    };
    // A field of the same name in a base is replaced.
    std::erase_if(info_.fields, [&](const FieldInfo& e) { return e.name == f.name; });
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// A numeric field whose file value must lie in `range` (inclusive): for counts, sizes and
  /// durations where a wild value would exhaust memory or time.
  template <class M>
  requires(std::is_arithmetic_v<M> &&
           !std::is_same_v<M, bool>) TypeBuilder& Field(std::string name, M T::*member,
                                                        FieldRange range) {
    Field(std::move(name), member);
    FieldInfo& f = info_.fields.back();
    f.read = [member, range](void* self, const Json& j, LoadContext& ctx) {
      M& out = static_cast<T*>(self)->*member;
      FieldCodec<M>::Read(j, out, ctx);
      if (!(static_cast<double>(out) >= range.min && static_cast<double>(out) <= range.max))
        ctx.Fail(j.dump() + " is out of range (" + Arg::Number(range.min).Describe() + " to " +
                 Arg::Number(range.max).Describe() + ")");
    };
    return *this;
  }

  TypeBuilder& Method(std::string name, void (T::*fn)()) {
    return Add(std::move(name), Arg::Kind::None,
               [fn](void* s, const Arg&) { (static_cast<T*>(s)->*fn)(); });
  }
  TypeBuilder& Method(std::string name, void (T::*fn)(std::string)) {
    return Add(std::move(name), Arg::Kind::Text,
               [fn](void* s, const Arg& a) { (static_cast<T*>(s)->*fn)(a.text); });
  }
  TypeBuilder& Method(std::string name, void (T::*fn)(const std::string&)) {
    return Add(std::move(name), Arg::Kind::Text,
               [fn](void* s, const Arg& a) { (static_cast<T*>(s)->*fn)(a.text); });
  }
  TypeBuilder& Method(std::string name, void (T::*fn)(float)) {
    return Add(std::move(name), Arg::Kind::Number, [fn](void* s, const Arg& a) {
      (static_cast<T*>(s)->*fn)(static_cast<float>(a.number));
    });
  }
  TypeBuilder& Method(std::string name, void (T::*fn)(int)) {
    return Add(std::move(name), Arg::Kind::Number, [fn](void* s, const Arg& a) {
      (static_cast<T*>(s)->*fn)(static_cast<int>(a.number));
    });
  }
  TypeBuilder& Method(std::string name, void (T::*fn)(bool)) {
    return Add(std::move(name), Arg::Kind::Flag,
               [fn](void* s, const Arg& a) { (static_cast<T*>(s)->*fn)(a.flag); });
  }

  TypeInfo& info() { return info_; }

 private:
  TypeBuilder& Add(std::string name, Arg::Kind kind, std::function<void(void*, const Arg&)> call) {
    std::erase_if(info_.methods, [&](const MethodInfo& m) { return m.name == name; });
    info_.methods.push_back({std::move(name), kind, std::move(call)});
    return *this;
  }
  TypeInfo& info_;
};

namespace detail {

template <class T>
concept HasStaticType = requires {
  T::StaticType();
};

/// Copies the tables of `base` into `info` with the self pointer converted through Tracked.
void InheritTables(TypeInfo& info, const TypeInfo& base, void* (*selfToTracked)(void*));

/// The hooks `T` declares itself or inherits from a base below Component: a hook nobody
/// overrides is named through Component.
template <class T>
constexpr uint8_t DeclaredHooks() {
  uint8_t h = 0;
  if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
    h |= TypeInfo::kFixedUpdate;
  if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= TypeInfo::kUpdate;
  if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= TypeInfo::kLateUpdate;
  if (!std::is_same_v<decltype(&T::wantsGUI), bool (Component::*)() const>) h |= TypeInfo::kGUI;
  return h;
}

template <class T>
const TypeInfo& BuildTypeInfo(const char* name, const char* qualified = nullptr) {
  // Type checks (Cast) trust the chain of bases: each link must be a real base class.
  if constexpr (requires { typename T::EngineSelf; })
    static_assert(std::is_same_v<typename T::EngineSelf, T>,
                  "ENGINE_COMPONENT names another class");
  static_assert(std::is_base_of_v<typename T::Super, T>, "ENGINE_COMPONENT names a wrong base");
  static TypeInfo info;
  info.name = name;
  info.qualifiedName = qualified ? qualified : name;
  info.kind = std::is_base_of_v<Component, T> ? TypeKind::Component : TypeKind::DataAsset;
  if constexpr (std::is_base_of_v<Component, T>) info.hooks = DeclaredHooks<T>();
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.create = [] { return std::unique_ptr<Tracked>(new T()); };
  info.self = [](Tracked* t) -> void* { return static_cast<T*>(t); };
  info.isInstance = [](const Tracked* t) { return dynamic_cast<const T*>(t) != nullptr; };
  using Base = typename T::Super;
  if constexpr (HasStaticType<Base>) {
    const TypeInfo& base = Base::StaticType();
    if (&base != &info) {
      info.base = &base;
      InheritTables(info, base, [](void* self) -> void* {
        return static_cast<Tracked*>(static_cast<T*>(self));
      });
    }
  }
  TypeBuilder<T> b(info);
  T::Reflect(b);
  return info;
}

template <class R>
const TypeInfo& RecordType() {
  static const TypeInfo& info = []() -> const TypeInfo& {
    static TypeInfo i;
    i.kind = TypeKind::Record;
    TypeBuilder<R> b(i);
    R::Reflect(b);
    return i;
  }();
  return info;
}

}  // namespace detail
}  // namespace eng

/// Registration with a qualified name for log texts, e.g. "QVN.ADFrame.Admanager".
#define ENGINE_REGISTER_QUALIFIED(TypeName_, Qualified_)                 \
  const ::eng::TypeInfo& TypeName_::StaticType() {                       \
    static const ::eng::TypeInfo& info =                                 \
        ::eng::detail::BuildTypeInfo<TypeName_>(#TypeName_, Qualified_); \
    return info;                                                         \
  }                                                                      \
  [[maybe_unused]] static const bool engineRegistered_##TypeName_ =      \
      (::eng::TypeRegistry::Get().Add(&TypeName_::StaticType()), true);
