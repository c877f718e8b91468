#pragma once
// The wagon panel of the driving screen: a scrolling column of wagon buttons (picture and number)
// beside the throttle, with the wagon count over it, and the button template it copies.
#include <map>
#include <string>

#include "platform/core/Core.h"

namespace worldgen {

constexpr const char* kWagonButtonTemplate = "templates/wagon_button.json";

// The panel's screen objects (for the canvas, bottom-left anchored) and the UIWagonManager's
// object; ids from `nextId`. The button template goes to `files`.
struct WagonPanelContent {
  platform::json screen = platform::json::array();
  platform::json manager;
};
WagonPanelContent wagonPanel(int& nextId, std::map<std::string, std::string>& files);

}  // namespace worldgen
