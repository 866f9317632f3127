#pragma once
/// Input scripts and recordings as files: the one reader of both (the "input.script" setting
/// and `--replay`), with its size cap.

#include <cstddef>
#include <iosfwd>
#include <string>

namespace eng {
class ScriptedInput;
}  // namespace eng

namespace runtime {

/// Far more than hours of play in a window; a device that never ends is not read whole.
inline constexpr size_t kMaxScriptBytes = size_t{64} << 20;

/// Reads `in` to its end into `text`, taking at most `maxBytes` + 1 bytes from it. False with
/// `error` set when it holds more than `maxBytes` ("larger than 64 MiB") or a read fails
/// ("cannot read the file").
bool ReadCapped(std::istream& in, size_t maxBytes, std::string& text, std::string& error);

/// Reads the script or recording at `path` (at most kMaxScriptBytes) into `script`; with
/// `exact`, as a recording (see ScriptedInput::Parse). False with `error` set: "cannot read the
/// file", "larger than 64 MiB", or what is wrong with the text.
bool ReadScriptFile(const std::string& path, bool exact, eng::ScriptedInput& script, std::string& error);

}  // namespace runtime
