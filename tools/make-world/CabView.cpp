#include "CabView.h"

#include <string>

#include "SceneJson.h"

namespace worldgen {

using platform::json;

namespace {

using namespace tools::scene;

constexpr int kCabLayer = 13;  // the cab interiors of the stock templates
constexpr int kMainCamera = 990;
enum : int { CAB_RIG = 930, READOUTS, READOUTS_TOGGLE, READOUTS_CHECK };
constexpr int kReadoutIds = 7000;
// The panel's read-outs, which the cab's own gauges repeat; the driving controls stay.
const char* const kReadouts[] = {"Gauges", "Speed", "Speed unit", "Limit label", "Limit", "Weight label", "Weight",
                                 "Power label", "Power", "Slope label", "Slope", "Slope needle"};

}  // namespace

bool addCabView(json& mainCamera, json& cameras, json& rigs, json& canvas, std::string& error) {
  for (auto& c : mainCamera["components"])
    if (c.value("type", "") == "Camera") {
      json& f = c["fields"];
      f["cullingMask"] = f.value("cullingMask", -1) & ~(1 << kCabLayer);
    }
  rigs.push_back({{"name", "Cab rig"},
                  {"id", CAB_RIG},
                  {"active", false},
                  {"components",
                   {{{"type", "CabCamera"},
                     {"fields",
                      {{"priority", 10}, {"camera", {{"ref", kMainCamera}}}, {"interiorLayer", kCabLayer},
                       // Near enough for the desk an arm's length away.
                       {"lens", {{"fieldOfView", 50}, {"nearClipPlane", 0.05}, {"farClipPlane", 1400}}}}}}}}});
  for (auto& c : cameras["components"])
    if (c.value("type", "") == "CamController") c["fields"]["cams"].push_back({{"ref", CAB_RIG}});

  json readouts = json::array();
  int next = kReadoutIds;
  for (const char* name : kReadouts) {
    json* found = nullptr;
    for (auto& o : canvas["children"])
      if (o.value("name", "") == name) found = &o;
    if (!found) return error = std::string("the panel has no \"") + name + "\" read-out", false;
    if (!found->contains("id")) (*found)["id"] = next++;
    readouts.push_back({{"ref", (*found)["id"]}});
  }
  json toggleObj = toggle("Cab read-outs", {1, 1}, {-250, -210}, READOUTS_CHECK, true, "READ-OUTS",
                          {dynamicCall(READOUTS, "CabReadouts", "ShowReadouts")});
  toggleObj["id"] = READOUTS_TOGGLE;
  toggleObj["active"] = false;
  canvas["children"].push_back(toggleObj);
  // Not a rig: it rides in the rig list only to land beside them in the scene.
  rigs.push_back({{"name", "Cab read-outs switch"},
                  {"id", READOUTS},
                  {"components",
                   {{{"type", "CabReadouts"},
                     {"fields", {{"cabRig", {{"ref", CAB_RIG}}}, {"readouts", readouts}, {"toggle", {{"ref", READOUTS_TOGGLE}}}}}}}}});
  return true;
}

}  // namespace worldgen
