/*
 * Joins loose wagons to the coupler they touch. Both trigger events pass objects tagged Train to
 * ConnectOnCollision, which relies on the vehicle references that findVehicle() takes from the
 * parent.
 */
#include "train/TrainCarCoupler.h"

#include "train/TrainController_v3.h"

namespace Varnock::RailroadSystem {

void TrainCarCoupler::onCreate() { findVehicle(); }
// Looked up again, as the parent may have changed since creation.
void TrainCarCoupler::onEnable() { findVehicle(); }

void TrainCarCoupler::onTriggerEnter(const platform::TriggerContact& contact) {
  if (contact.other && contact.other->compareTag("Train")) ConnectOnCollision(contact.other, true);
}

// Retries while the contact lasts, without the coupling sound.
void TrainCarCoupler::onTriggerStay(const platform::TriggerContact& contact) {
  if (contact.other && contact.other->compareTag("Train")) ConnectOnCollision(contact.other, false);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainCarCoupler;
PLATFORM_REGISTER(TrainCarCoupler);
