#pragma once
// A building block of the town; the layout keeps one of its prop variants.
#include <vector>

#include "platform/core/Core.h"

namespace Quorlis::CityGenerator {

enum class BuildingType;

class CGBuilding : public platform::Component {
 public:
  BuildingType type{};
  std::vector<platform::Ref<platform::SceneObject>> props;

  // Keeps one prop picked uniformly and destroys the rest at once; the list keeps its entries.
  void SetUpBuilding();

  static void describe(platform::TypeBuilder<CGBuilding>& b);
};

}  // namespace Quorlis::CityGenerator
