#pragma once
// The services of the game scene: each a task template with its trains, voice-overs, trigger
// volumes and goal markers (content/templates/services/), the service list the lobby reads, and
// on the scene the mission manager's panels and subtitle line and each service's scene actions.
#include <string>

#include "WorldGen.h"
#include "platform/core/Core.h"

namespace worldgen {

constexpr const char* kTaskList = "data/task_list.json";

// Adds the services' objects to `scene` (the game scene's root objects), wires the scene's task
// manager, and writes the templates, pictures and the service list into `out`. Reads the
// voice-overs' subtitle times from the content folder. False with `error` naming what is missing.
bool addServices(const std::string& contentDir, const Plan& plan, platform::json& scene, Output& out, std::string& error);

}  // namespace worldgen
