#pragma once
// A content rule for spline trains: every route a switch trigger can hand a train must hold the
// spline the trigger stands on, or the train would jump to the new route's first spline.
#include <string>
#include <vector>

#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {

// Faults in the loaded scene, one line each; empty when the scene keeps the rule. A trigger stands
// on the route spline nearest to it within `reach` metres; one on no route spline is left alone.
std::vector<std::string> CheckSwitchTriggerRoutes(platform::Engine& engine, float reach = 4.0f);

}  // namespace Varnock::RailroadSystem
