#pragma once
// The turntable and its small yard beside the main line: a lead from a switch on the long
// straight, a bridge turning in a pit, four exit tracks, stoppers at the pit's edge, the
// turntable's camera, sounds and control screen.
#include <string>

#include "WorldGen.h"
#include "platform/core/Core.h"

namespace worldgen {

// Composes the yard into the game scene's object list (and patches the switch overlay and the
// panel's canvas so the turntable's button and screen can hide and show them).
bool composeTurntableYard(const Plan& plan, platform::json& scene, std::map<std::string, std::string>& files,
                          std::string& error);

}  // namespace worldgen
