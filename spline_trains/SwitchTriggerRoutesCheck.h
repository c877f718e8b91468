#pragma once
// A content rule for spline trains: every route a switch trigger can hand a train must hold the
// spline the trigger stands on, or the train would jump to the new route's first spline; and
// where those routes reach that spline from different ones, the trigger must stand far enough
// into it for the scene's longest spline train, or its last wagons would jump.
#include <string>
#include <vector>

#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {

// Faults in the loaded scene, one line each; empty when the scene keeps the rule. A trigger stands
// on the route spline nearest to it within `reach` metres; one on no route spline is left alone.
std::vector<std::string> CheckSwitchTriggerRoutes(platform::Engine& engine, float reach = 4.0f);

}  // namespace Varnock::RailroadSystem
