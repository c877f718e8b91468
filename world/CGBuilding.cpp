/*
 * Reduces a building block to one of its prop variants by destroying the others, and registers
 * this component with the platform together with the filler lot, waypoint and generator marker
 * types.
 */
#include "world/CGBuilding.h"

#include "world/CarWayPoint.h"
#include "world/CityGenerator.h"

using namespace platform;

namespace Quorlis::CityGenerator {

PLATFORM_REGISTER(CGBuilding);
PLATFORM_REGISTER(CGRemaining);
PLATFORM_REGISTER(CarWayPoint);
PLATFORM_REGISTER(CityGenerator);

void CGBuilding::SetUpBuilding() {
  // A block without variants has nothing to choose between.
  if (props.empty()) return;
  // The draw is over list positions, so an empty reference counts as a candidate too.
  const int keep = Random::range(0, static_cast<int>(props.size()));
  for (int i = 0; i < static_cast<int>(props.size()); ++i)
    if (i != keep)
      if (SceneObject* so = props[i].get()) Engine::current().destroyImmediate(so);
}

void CGBuilding::describe(TypeBuilder<CGBuilding>& b) {
  b.field("type", &CGBuilding::type).field("props", &CGBuilding::props);
}

void CGRemaining::describe(TypeBuilder<CGRemaining>& b) { b.field("type", &CGRemaining::type); }

}  // namespace Quorlis::CityGenerator
