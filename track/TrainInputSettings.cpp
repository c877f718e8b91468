/*
 * Lists the members of the key map for the platform, each under a field name equal to its own, and
 * registers the type.
 */
#include "track/TrainInputSettings.h"

namespace Varnock::RailroadSystem {

void TrainInputSettings::describe(platform::TypeBuilder<TrainInputSettings>& t) {
  using S = TrainInputSettings;
  // speedIncreaseAmount is an amount among key codes; TrainPlayerInput takes its absolute value
  // before use, so -5 works as 5. The keys in customEventTriggers are matched by position with the
  // player input's customEvents.
  t.field("toggleEngine", &S::toggleEngine)
      .field("forward", &S::forward)
      .field("reverse", &S::reverse)
      .field("increaseSpeed", &S::increaseSpeed)
      .field("decreaseSpeed", &S::decreaseSpeed)
      .field("speedIncreaseAmount", &S::speedIncreaseAmount)
      .field("brakes", &S::brakes)
      .field("toggleEmergencyBrakes", &S::toggleEmergencyBrakes)
      .field("lights", &S::lights)
      .field("internalLights", &S::internalLights)
      .field("honk", &S::honk)
      .field("bell", &S::bell)
      .field("cabinLeftDoor", &S::cabinLeftDoor)
      .field("cabinRightDoor", &S::cabinRightDoor)
      .field("passengerLeftDoor", &S::passengerLeftDoor)
      .field("passengerRightDoor", &S::passengerRightDoor)
      .field("customEventTriggers", &S::customEventTriggers);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainInputSettings;
PLATFORM_REGISTER(TrainInputSettings);
