#pragma once
// The settings panel the lobby and the game's pause panel share: four graphics levels with their
// render distances and descriptions, the sound volume and, on the desktop, full screen.
#include "platform/core/Content.h"

namespace tools {

// A live object carrying SettingsManager and PlayerSettings (id `idBase` + 30), which apply the
// stored choices when the scene starts, with the panel itself under it (id `idBase`, inactive,
// centred on its canvas). Ids run from `idBase` to `idBase` + 39; `closeCalls` are the event-list
// calls of its BACK button (hiding the panel is up to them).
platform::json makeSettingsPanel(int idBase, const std::string& name, const platform::json& closeCalls);

}  // namespace tools
