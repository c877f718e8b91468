/*
 * Forwards calls to the linked locomotive: writes its acceleration and brake fields or asks its
 * audio to honk. Each operation resolves the reference first, so with no locomotive it does
 * nothing.
 */
#include "track/TrainAutomation.h"

#include "train/TrainController_v3.h"

using Varnock::RailroadSystem::TrainController_v3;

void TrainAutomation::SetAcceleration(float value) {
  if (TrainController_v3* t = _locomotive.get()) t->acceleration = value;
}

void TrainAutomation::SetBrakes(float value) {
  if (TrainController_v3* t = _locomotive.get()) t->brake = value;
}

void TrainAutomation::Honk() {
  // A locomotive without audio stays silent.
  if (TrainController_v3* t = _locomotive.get(); t && t->_trainAudio) t->_trainAudio->Honk();
}

void TrainAutomation::describe(platform::TypeBuilder<TrainAutomation>& t) {
  t.field("_locomotive", &TrainAutomation::_locomotive);
  t.op("SetAcceleration", &TrainAutomation::SetAcceleration)
      .op("SetBrakes", &TrainAutomation::SetBrakes)
      .op("Honk", &TrainAutomation::Honk);
}

PLATFORM_REGISTER(TrainAutomation);
