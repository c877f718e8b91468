#pragma once
// A street tile of the town, with the decoration the layout may keep or strip.
#include <vector>

#include "platform/core/Core.h"
#include "world/CityGenerator.h"

namespace Quorlis::CityGenerator {

class CGStreet : public platform::Component {
 public:
  RoadType type = RoadType::Straight;
  std::vector<platform::Ref<platform::SceneObject>> obj_trafficLights;
  std::vector<platform::Ref<platform::SceneObject>> obj_streetLights;
  std::vector<platform::Ref<platform::SceneObject>> obj_streetBushes;
  std::vector<platform::Ref<platform::SceneObject>> obj_streetTrees;

  // Destroys at once every decoration group whose flag is false.
  void SetUpStreet(bool _trafficLights, bool _streetLights, bool _streetBushes, bool _streetTrees);

  static void describe(platform::TypeBuilder<CGStreet>& b);
};

}  // namespace Quorlis::CityGenerator
