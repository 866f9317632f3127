#pragma once
/// The native stand-ins' pacing cases, shared by the stand-in's own test and the test that
/// holds the Java stand-in to it: requests at given seconds after the first, and whether each
/// puts up a card (the others are answered "not filled").

#include <vector>

namespace testsupport {

struct PacingRequest {
  double at;  // seconds after the first request
  bool shown;
};

struct PacingCase {
  double interval;  // the stand-in's native interval, seconds (0: every request filled)
  std::vector<PacingRequest> requests;
};

inline const std::vector<PacingCase>& NativePacingCases() {
  static const std::vector<PacingCase> cases = {
      {45, {{0, true}, {10, false}, {44.5, false}, {45.5, true}, {60, false}, {91, true}}},
      {0, {{0, true}, {0.5, true}, {10, true}}},
  };
  return cases;
}

}  // namespace testsupport
