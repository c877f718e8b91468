#pragma once
// The game scene's free-look rig (a virtual camera steered by FreeLookCam with its joystick, lift,
// lower and zoom controls and a rotation area), the photo button with its preview, flash and
// shutter, and the settings applier that gives every camera the chosen render distance.
#include <string>

#include "platform/core/Core.h"

namespace worldgen {

// `scene` is the game scene's object list as composed so far. False with `error` naming what is
// missing.
bool addPhotoAndFreeLook(platform::json& scene, std::string& error);

}  // namespace worldgen
