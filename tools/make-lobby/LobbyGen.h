#pragma once
// Composes the lobby, scene 0: the three locomotives on a lit stand (the steam locomotive with its
// tender as one model), their data sheets and paints, the service list and the way into the game
// scene. One function per panel, so further panels (settings, a banner) are added alongside.
#include <string>

namespace lobbygen {

constexpr const char* kLobbyScene = "scenes/lobby.json";

// The lobby scene's text; false with `error` naming the template that is missing or unpainted.
bool composeLobby(const std::string& contentDir, std::string& text, std::string& error);

}  // namespace lobbygen
