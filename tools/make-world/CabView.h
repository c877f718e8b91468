#pragma once
// The cab view of the game scene: the cab camera rig (one more entry the CAM buttons reach), the
// main camera leaving the cabs' interior layer to it, and the option to hide the panel's
// read-outs while it is live.
#include <string>

#include "platform/core/Core.h"

namespace worldgen {

// `mainCamera` is the main camera's object, `cameras` the object with the CamController, `rigs`
// the rig objects (the cab rig and the read-outs switch are appended), `canvas` the panel's canvas.
// False with `error` when the panel lacks a read-out it expects.
bool addCabView(platform::json& mainCamera, platform::json& cameras, platform::json& rigs, platform::json& canvas,
                std::string& error);

}  // namespace worldgen
