#pragma once
/// Parsing JSON text from files without letting the JSON library's exceptions or deep nesting
/// escape: every failure comes back as a message that says where in the text it happened.
///
/// The location names what a reader of the file looks for: the enclosing objects by their
/// "name" (the object path of scene and template files), the member being read, prefixed with
/// the "type" of the object that holds it ("ParticleSystem.burstCount"), and list positions.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/reflect.h"

namespace eng {

struct JsonReadLimits {
  /// Deepest nesting of objects and lists accepted; deeper text fails before it is built.
  size_t maxDepth = 256;
};

/// Parses `text` (comments allowed) into `out`. On failure returns false with `error` set to
/// "[object \"A/B\": ][field \"T.key\": ]reason (line L, column C)"; `out` is then null. Never
/// throws.
bool ParseJsonText(std::string_view text, Json& out, std::string& error,
                   JsonReadLimits limits = {});

}  // namespace eng
