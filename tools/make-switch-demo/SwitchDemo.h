#pragma once
// The switch demo scene: a straight main line with two turnouts, one to each side, their switch
// buttons, the overlay and the map view. Made in two steps, because the track is baked between
// them: the splines first, then the scene around the baked track.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Registry.h"

namespace switchdemo {

inline constexpr const char* kTrackScene = "scenes/demo_switches_track.json";
inline constexpr const char* kScene = "scenes/demo_switches.json";
inline constexpr const char* kTurnoutFolder = "track/turnouts/demo_switches";

// The unbaked track: main line pieces and, per junction, the pieces through the turnout and the
// branch beyond it.
platform::json trackSplines();

struct SceneFiles {
  std::string sceneText;
  std::map<std::string, std::vector<std::uint8_t>> meshes;  // content-relative path -> bytes
};
// The scene around the baked track document. False with `error` when the track is not baked or
// a turnout cannot be made.
bool composeScene(const platform::json& bakedTrack, SceneFiles& out, std::string& error);

}  // namespace switchdemo
