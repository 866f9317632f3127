#pragma once
/// Small shared declarations of the start-up and advertising side: the debug log, the
/// framework's name, and the inspector attribute that shows a field only while another field
/// compares true (editing-tool metadata; no effect while the game runs).

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

/// Used for its class-wide members only.
class QVN_Debug : public eng::Component {
  ENGINE_COMPONENT(QVN_Debug, eng::Component)

 public:
  /// Whether debug output is wanted. `Log` writes whatever it holds.
  static inline bool ShowQVN_Debug = true;
  /// Writes `message` to the log at information level.
  static void Log(std::string_view message);
};

struct Const {
  /// The advertising framework's name, the prefix of its log texts.
  static constexpr const char* ADFrameName = "QVN_AD_Frame";
};

enum class CompareType {
  Equal = 0,
  NonEqual = 1,
  Less = 2,
  LessEqual = 3,
  More = 4,
  MoreEqual = 5
};

/// Shows the field it is attached to only while the field `fieldName` compares true with
/// `compareValues` (one value, or two).
struct PropertyActiveAttribute {
  std::string fieldName;
  CompareType compareType = CompareType::Equal;
  std::vector<double> compareValues;
};
