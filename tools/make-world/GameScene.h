#pragma once
// Composes the playable game scene from the baked world: the world's terrain, track and
// structures, the town beside the line, the yard's switches with their cut rail colliders, signs,
// occupancy volumes and buffer stops, the track zones, the free-build spawner, camera rigs, the
// driver panel and the map view; and the game's locomotive templates.
#include <string>

#include "WorldGen.h"
#include "platform/core/Core.h"

namespace worldgen {

constexpr const char* kGameScene = "scenes/game.json";

// `world` is the baked world scene document. Writes the game scene and the templates it spawns
// into `out.files`; false with `error` naming what is missing.
bool composeGameScene(const std::string& contentDir, const Plan& plan, const platform::json& world, Output& out,
                      std::string& error);

}  // namespace worldgen
