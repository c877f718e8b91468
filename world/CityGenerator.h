#pragma once
// Vocabulary of the town layout: tile, building and filler kinds, the generator's probability
// records, and the generator's (empty) scene marker.
#include <vector>

#include "platform/core/Core.h"

namespace Quorlis::CityGenerator {

enum class RoadType {
  Straight,
  Turn,
  TurnC,
  TShape,
  Cross,
  StraightEnd,
  TInvers,
  NoSiding,
  SevenSideStreet,
  SixSideStreet,
  FiveSideStreet,
  FiveSideStreet2,
  ThreeC,
  TwoC
};
enum class BuildingType { Normal, Corner, StreetFront, ThreeSideStreet, TwoSidedBuilding, AllSideStreet, OneCornerStreet, Other };
enum class RemainingType { R_1x1, R_2x2, R_3x3 };
enum class StreetGenerationType { Grid, RandomContinues, Tree };

class CGBuilding;
class CGRemaining;

// Which building blocks a layout may use, with a weight each.
struct BuildingTemplateProbability {
  bool tabOpen = false;
  std::vector<platform::Ref<CGBuilding>> buildings;
  std::vector<int> changes;
  template <class B> static void describe(B& b);
};

// Which filler lots a layout may use, with a weight each.
struct RemainingTemplateProbability {
  bool tabOpen = false;
  std::vector<platform::Ref<CGRemaining>> buildings;
  std::vector<int> changes;
  template <class B> static void describe(B& b);
};

// Marks the object a town was laid out under; the layout itself is done by the town tool.
class CityGenerator : public platform::Component {};

}  // namespace Quorlis::CityGenerator

#include "world/CGBuilding.h"
#include "world/CGRemaining.h"

namespace Quorlis::CityGenerator {
template <class B> void BuildingTemplateProbability::describe(B& b) {
  b.field("tabOpen", &BuildingTemplateProbability::tabOpen)
      .field("buildings", &BuildingTemplateProbability::buildings)
      .field("changes", &BuildingTemplateProbability::changes);
}
template <class B> void RemainingTemplateProbability::describe(B& b) {
  b.field("tabOpen", &RemainingTemplateProbability::tabOpen)
      .field("buildings", &RemainingTemplateProbability::buildings)
      .field("changes", &RemainingTemplateProbability::changes);
}
}  // namespace Quorlis::CityGenerator
