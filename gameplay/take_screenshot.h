#pragma once
/// Developer aid: G saves a screenshot at the screen's resolution, H one five times larger in
/// each direction. Files are named after the product:
///   <product>_ScreenShot-<width>X<height>-<n>.png and <product>_HIGH_ScreenShot-...-<n>.png,
/// with n the running number kept under the preferences key "number" (it only grows). A bare
/// file name lands in the working folder. G and H in one frame: G takes the lower number.
/// With the setting "dev.screenshots" off (a replay's default) a press writes no file but still
/// takes its number, so that the run's state is the same either way.

#include <string>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace gameplay {

/// The setting that switches the screenshot files on and off.
inline constexpr const char* kScreenshotsKey = "dev.screenshots";

class takeScreenShot : public eng::Component {
  ENGINE_COMPONENT(takeScreenShot, eng::Component)

 public:
  /// Scale factor of the H capture.
  static constexpr int kHighFactor = 5;

  /// Size of the last capture's screen: width + "X" + height.
  std::string resolution;
  /// Key code of the capture key (103, G); the keys G and H are tested directly.
  int key = 103;

  void Update() override;

 private:
  void Capture(const char* infix, int factor);
};

}  // namespace gameplay
