#pragma once
// A filler lot between the town's streets and buildings.
#include "platform/core/Core.h"

namespace Quorlis::CityGenerator {

enum class RemainingType;

class CGRemaining : public platform::Component {
 public:
  RemainingType type{};

  static void describe(platform::TypeBuilder<CGRemaining>& b);
};

}  // namespace Quorlis::CityGenerator
