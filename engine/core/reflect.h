#pragma once
/// The type registry: every component and data-asset type has a name, a table of fields that
/// files can set, and a table of named operations (no argument, or one text, number or flag).
/// The same operation table serves scene-bound event lists, delayed calls and routines started
/// by name, and by-name message delivery.
///
/// Declaring a type:
///   class Gun : public eng::Component {
///     ENGINE_COMPONENT(Gun, eng::Component)
///    public:
///     float range = 100;          // metres
///     void Fire();
///   };
///   // gun.cpp
///   ENGINE_REGISTER(Gun)
///   void Gun::Reflect(eng::TypeBuilder<Gun>& t) { t.Field("range", &Gun::range).Method("Fire", &Gun::Fire); }

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/handle.h"

namespace eng {

using Json = nlohmann::json;
class LoadContext;
struct CopyContext;

/// The argument of a named operation call.
struct Arg {
  enum class Kind { None, Text, Number, Flag };
  Kind kind = Kind::None;
  std::string text;
  double number = 0;
  bool flag = false;

  static Arg None() { return {}; }
  static Arg Text(std::string s) { return {Kind::Text, std::move(s), 0, false}; }
  static Arg Number(double n) { return {Kind::Number, {}, n, false}; }
  static Arg Flag(bool b) { return {Kind::Flag, {}, 0, b}; }
  std::string Describe() const;
};

enum class TypeKind { Component, DataAsset, Record };

/// Inclusive bounds of a numeric field's file value.
struct FieldRange {
  double min = 0;
  double max = 0;
};

struct FieldInfo {
  std::string name;
  /// Reads the file value into the field of `self` (a pointer to the registered type).
  std::function<void(void* self, const Json& value, LoadContext& ctx)> read;
  /// Copies the field from `src` to `dst`, remapping references inside the copied tree.
  std::function<void(const void* src, void* dst, CopyContext& ctx)> copy;
  /// The field's value as file text (references as their target's name).
  std::function<Json(const void* self)> write;
};

struct MethodInfo {
  std::string name;
  Arg::Kind arg = Arg::Kind::None;
  std::function<void(void* self, const Arg& arg)> call;
};

struct TypeInfo {
  std::string name;           ///< simple name, e.g. "PauseWnd"
  std::string qualifiedName;  ///< namespace-qualified name where the game logs one
  TypeKind kind = TypeKind::Component;
  const TypeInfo* base = nullptr;
  /// Makes a default instance; empty for abstract types.
  std::function<std::unique_ptr<Tracked>()> create;
  /// Converts a Tracked pointer of this type to the pointer the field and method tables expect.
  void* (*self)(Tracked*) = nullptr;
  /// True when the object is of this type or derives from it.
  bool (*isInstance)(const Tracked*) = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  /// Which of the per-frame hooks and the panel query a component type (or a base of it below
  /// Component) declares; the World calls only those.
  enum Hook : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kGUI = 8 };
  uint8_t hooks = 0;

  const FieldInfo* FindField(std::string_view n) const;
  const MethodInfo* FindMethod(std::string_view n) const;
  bool IsA(const TypeInfo& other) const;
};

/// Process-wide table of registered types by simple name.
class TypeRegistry {
 public:
  static TypeRegistry& Get();
  void Add(const TypeInfo* info);
  const TypeInfo* Find(std::string_view name) const;
  std::vector<const TypeInfo*> All() const;

 private:
  std::map<std::string, const TypeInfo*, std::less<>> types_;
};

/// Runs a method by name; false if the type has none of that name. A number argument may be
/// given to a text operation (and so on) only where the conversion is exact.
bool CallMethod(const TypeInfo& type, void* self, std::string_view name, const Arg& arg);

// Enumeration names ------------------------------------------------------------------------------

namespace detail {
struct EnumTable {
  std::string typeName;
  std::vector<std::pair<std::string, long long>> entries;
};
template <class E>
EnumTable& EnumTableOf() {
  static EnumTable t;
  return t;
}
}  // namespace detail

/// Registers the names of an enumeration, used by files and log texts.
template <class E>
bool RegisterEnum(std::string typeName, std::initializer_list<std::pair<const char*, E>> names) {
  auto& t = detail::EnumTableOf<E>();
  t.typeName = std::move(typeName);
  t.entries.clear();
  for (auto& [n, v] : names) t.entries.emplace_back(n, static_cast<long long>(v));
  return true;
}
/// The registered name of `value`, or its number as text when it has none.
template <class E>
std::string EnumName(E value) {
  for (auto& [n, v] : detail::EnumTableOf<E>().entries)
    if (v == static_cast<long long>(value)) return n;
  return std::to_string(static_cast<long long>(value));
}
/// Parses a registered name; false if unknown.
template <class E>
bool EnumFromName(std::string_view name, E& out) {
  for (auto& [n, v] : detail::EnumTableOf<E>().entries)
    if (n == name) {
      out = static_cast<E>(v);
      return true;
    }
  return false;
}

template <class T>
class TypeBuilder;

}  // namespace eng

/// Declares the type-registry members of a component or data-asset class. Put it first in the
/// class body; it leaves the access at private.
#define ENGINE_COMPONENT(TypeName_, Base_)               \
 public:                                                 \
  using Super = Base_;                                   \
  using EngineSelf = TypeName_;                          \
  static const ::eng::TypeInfo& StaticType();            \
  const ::eng::TypeInfo& typeInfo() const override {     \
    return StaticType();                                 \
  }                                                      \
  const ::eng::TypeInfo* trackedType() const override {  \
    return &StaticType();                                \
  }                                                      \
  static void Reflect(::eng::TypeBuilder<TypeName_>& t); \
                                                         \
 private:

#define ENGINE_DATA_ASSET(TypeName_, Base_) ENGINE_COMPONENT(TypeName_, Base_)

/// Defines the registration of a type declared with ENGINE_COMPONENT (in its .cpp file, at
/// namespace scope of the type). Include "engine/core/type_builder.h" before it.
#define ENGINE_REGISTER(TypeName_)                                                            \
  const ::eng::TypeInfo& TypeName_::StaticType() {                                            \
    static const ::eng::TypeInfo& info = ::eng::detail::BuildTypeInfo<TypeName_>(#TypeName_); \
    return info;                                                                              \
  }                                                                                           \
  [[maybe_unused]] static const bool engineRegistered_##TypeName_ =                           \
      (::eng::TypeRegistry::Get().Add(&TypeName_::StaticType()), true);
