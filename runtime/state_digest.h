#pragma once
/// The state digest: one hash of a running game's state, for telling whether two runs (a
/// recorded play and its replay) ended in the same state.
///
/// What it covers, in this order:
/// - the world's frame count and game time (microseconds);
/// - every rigid body of the loaded scenes (inactive ones too), in hierarchy order: its object's
///   path and world pose, position in tenths of a millimetre and rotation (the quaternion with
///   w >= 0) in units of 1e-5;
/// - every level manager: its path, the enemies it still counts and the accuracy it shows;
/// - every value of the preferences store, by key in byte order, with its type (floats to nine
///   significant digits, which tell every float apart); "user_uuid", an installation id drawn
///   from the clock at the first start, counts by its length only.
///
/// The text lists one item a line with fixed formatting; the digest is the 64-bit FNV-1a hash of
/// that text as 16 hexadecimal digits. Numbers are rounded to whole units first, so the digest
/// does not depend on how a float is printed, and -0 and +0 are the same.

#include <string>

namespace eng {
class World;
}

namespace runtime {

/// The items the digest hashes, one a line (for tests, and for finding where two runs part).
std::string StateDigestText(eng::World& world);
/// 16 lower-case hexadecimal digits.
std::string StateDigest(eng::World& world);
/// 64-bit FNV-1a of `text` as 16 lower-case hexadecimal digits.
std::string Fnv1aHex(const std::string& text);

}  // namespace runtime
