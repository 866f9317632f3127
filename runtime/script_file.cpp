#include "runtime/script_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <istream>

#include "engine/input/input.h"

namespace runtime {

namespace {

std::string SizeText(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20;
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

}  // namespace

bool ReadCapped(std::istream& in, size_t maxBytes, std::string& text, std::string& error) {
  text.clear();
  char chunk[1 << 16];
  // Never asks for more than one byte past the cap: a device or pipe that never ends is read
  // that far and no further.
  while (text.size() <= maxBytes) {
    const size_t want = std::min(sizeof chunk, maxBytes + 1 - text.size());
    in.read(chunk, static_cast<std::streamsize>(want));
    text.append(chunk, static_cast<size_t>(in.gcount()));
    if (!in) break;
  }
  if (text.size() > maxBytes) {
    error = "larger than " + SizeText(maxBytes);
    return false;
  }
  if (in.bad()) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

bool ReadScriptFile(const std::string& path, bool exact, eng::ScriptedInput& script, std::string& error) {
  std::error_code ec;
  std::ifstream in;
  // A folder opens like a file and fails only when read.
  if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    error = "cannot read the file";
    return false;
  }
  std::string text;
  if (!ReadCapped(in, kMaxScriptBytes, text, error)) return false;
  return script.Parse(text, error, exact);
}

}  // namespace runtime
