#pragma once
// The game scene's part of the game flow: the scene's GameCore, the pause button and pause panel
// (resume, restart, back to the lobby), the components kept for content's sake, and the steam
// locomotive as the free build's third choice, with room for its tender before the wagons.
#include <string>

#include "WorldGen.h"
#include "platform/core/Core.h"

namespace worldgen {

constexpr const char* kSteamGameTemplate = "templates/game_steam_locomotive.json";
// The game scene's GameCore ("Game core"): in-game buttons call its Restart and GoToMainMenu.
constexpr int kGameCoreId = 6600;

// `scene` is the game scene's object list as composed so far; `out.files` already holds the
// game's locomotive templates. False with `error` naming what is missing.
bool addGameModes(platform::json& scene, Output& out, std::string& error);

}  // namespace worldgen
