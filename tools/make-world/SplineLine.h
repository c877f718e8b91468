#pragma once
// The loop line south of the yard: a train that follows its route of splines without physics,
// round an oval with a station road beside its north straight. A switch sends each train through
// or into the station; the player sets it with the switch's button.
#include <map>
#include <string>

#include "WorldGen.h"
#include "platform/core/Core.h"

namespace worldgen {

// The loop line's pieces, as the names of its tracks in the world's Railway.
constexpr const char* kLoopNorth = "Loop line north";
constexpr const char* kLoopStationRoad = "Loop line station road";
constexpr const char* kLoopEast1 = "Loop line east curve 1";
constexpr const char* kLoopEast2 = "Loop line east curve 2";
constexpr const char* kLoopSouth = "Loop line south";
constexpr const char* kLoopWest1 = "Loop line west curve 1";
constexpr const char* kLoopWest2 = "Loop line west curve 2";

// Composes the line's routes, switch, station and train into the game scene (the tracks are the
// world's, laid by layoutSplineLine).
bool composeSplineLine(const std::string& contentDir, const Plan& plan, platform::json& scene,
                       std::map<std::string, std::string>& files, std::string& error);

}  // namespace worldgen
