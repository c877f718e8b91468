/*
 * Places one copy of the template at scene start, shifted along this object's forward axis and
 * turned the same way.
 */
#include "game/SteamLocomotiveCoalCarSpawner.h"

using namespace platform;

void SteamLocomotiveCoalCarSpawner::onStart() {
  if (!coalCar) {
    log::warning("SteamLocomotiveCoalCarSpawner on " + name() + " has no coalCar template: no tender is placed");
    return;
  }
  const Transform& t = transform();
  // With this object at z = 100 facing +z, a distance of -8 puts the copy at z = 92.
  Engine::current().instantiate(coalCar, Pose{t.position() + distance * t.forward(), t.rotation()});
}

void SteamLocomotiveCoalCarSpawner::describe(TypeBuilder<SteamLocomotiveCoalCarSpawner>& t) {
  t.field("coalCar", &SteamLocomotiveCoalCarSpawner::coalCar).field("distance", &SteamLocomotiveCoalCarSpawner::distance);
}

PLATFORM_REGISTER(SteamLocomotiveCoalCarSpawner);
