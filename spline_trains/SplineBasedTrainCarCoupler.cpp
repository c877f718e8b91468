/*
 * Looks up its vehicle when enabled and hands each trigger contact to the coupling code in its
 * base; a first touch passes true, a lasting one false.
 */
#include "spline_trains/SplineBasedTrainCarCoupler.h"

#include "spline_trains/SplineBasedLocomotive.h"
#include "spline_trains/SplineBasedWagon.h"

namespace Varnock::RailroadSystem {

void SplineBasedTrainCarCoupler::onEnable() { findVehicle(); }
void SplineBasedTrainCarCoupler::onTriggerEnter(const platform::TriggerContact& contact) { ConnectOnCollision(contact.other, true); }
void SplineBasedTrainCarCoupler::onTriggerStay(const platform::TriggerContact& contact) { ConnectOnCollision(contact.other, false); }

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::SplineBasedTrainCarCoupler;
PLATFORM_REGISTER(SplineBasedTrainCarCoupler);
