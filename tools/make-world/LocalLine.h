#pragma once
// The local line south of the yard: two stations with platforms, signs and passengers, and a
// local train of its own shuttling between them; and the passengers on the main line's platform.
#include <map>
#include <string>

#include "WorldGen.h"
#include "platform/core/Core.h"

namespace worldgen {

// The local line's stop marks: where the local train's locomotive comes to rest at each station.
constexpr float kLocalWestMark = -160.0f, kLocalEastMark = 105.0f, kLocalLineZ = -30.0f;

// The passenger-door buttons (left and right sides) above the panel's cab DOOR button.
bool addPassengerDoorButtons(platform::json& scene, std::string& error);

// Writes the local train's templates into `files`.
bool composeLocalLine(const std::string& contentDir, const Plan& plan, platform::json& scene,
                      std::map<std::string, std::string>& files, std::string& error);

}  // namespace worldgen
