#pragma once
/// File form of optional values: `null` (or a missing key) is unset, anything else is read as
/// the value itself. Include only in .cpp files that build field tables (it brings in the JSON
/// library through type_builder.h).

#include <optional>

#include "engine/core/type_builder.h"

namespace eng {

template <class T>
struct FieldCodec<std::optional<T>> {
  static void Read(const Json& j, std::optional<T>& out, LoadContext& ctx) {
    if (j.is_null()) {
      out.reset();
      return;
    }
    T value{};
    FieldCodec<T>::Read(j, value, ctx);
    out = std::move(value);
  }
  static void Copy(const std::optional<T>& s, std::optional<T>& d, CopyContext& ctx) {
    if (!s) {
      d.reset();
      return;
    }
    T value{};
    FieldCodec<T>::Copy(*s, value, ctx);
    d = std::move(value);
  }
  static Json Write(const std::optional<T>& v) { return v ? FieldCodec<T>::Write(*v) : Json(); }
};

}  // namespace eng
