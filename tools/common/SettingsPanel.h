#pragma once
// The settings panel the lobby and the game's pause panel share: four graphics levels with their
// render distances and descriptions, the sound volume and, on the desktop, full screen.
#include "platform/core/Content.h"

namespace tools {

struct SettingsPanel {
  platform::json settings;  // SettingsManager and PlayerSettings: a scene object that stays live
  platform::json panel;     // the panel (inactive) for a canvas, centred on it
};

// Ids run from `idBase` (the panel) to `idBase` + 39 (the settings object is `idBase` + 30);
// `closeCalls` are the event-list calls of its BACK button (hiding the panel is up to them). The
// panel is laid out 760 × 500 units and drawn at `scale` (for canvases of another reference size).
SettingsPanel makeSettingsPanel(int idBase, const std::string& name, const platform::json& closeCalls,
                                float scale = 1.0f);

}  // namespace tools
