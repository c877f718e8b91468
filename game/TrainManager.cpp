/*
 * Registers a component whose single described field is a locomotive reference.
 */
#include "game/TrainManager.h"

#include "train/TrainController_v3.h"

void TrainManager::describe(platform::TypeBuilder<TrainManager>& t) {
  t.field("currentLocomotive", &TrainManager::currentLocomotive);
}

PLATFORM_REGISTER(TrainManager);
