/*
 * Registers the rail sensor as a component and describes no fields for it.
 */
#include "train/RailSensor.h"

namespace Varnock::RailroadSystem {

void RailSensor::describe(platform::TypeBuilder<RailSensor>&) {}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::RailSensor;
PLATFORM_REGISTER(RailSensor);
