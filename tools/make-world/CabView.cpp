#include "CabView.h"

#include <string>

namespace worldgen {

using platform::json;

namespace {

constexpr int kCabLayer = 13;  // the cab interiors of the stock templates
constexpr int kMainCamera = 990;
enum : int { CAB_RIG = 930, READOUTS, READOUTS_TOGGLE, READOUTS_CHECK };
constexpr int kReadoutIds = 7000;
// The panel's read-outs, which the cab's own gauges repeat; the driving controls stay.
const char* const kReadouts[] = {"Gauges", "Speed", "Speed unit", "Limit label", "Limit", "Weight label", "Weight",
                                 "Power label", "Power", "Slope label", "Slope", "Slope needle"};

json rect(json anchor, json pos, json size) {
  return {{"type", "RectTransform"},
          {"fields", {{"anchorMin", anchor}, {"anchorMax", anchor}, {"pivot", {0.5, 0.5}}, {"anchoredPosition", pos}, {"sizeDelta", size}}}};
}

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
  const json label = {{"name", "Label"},
                      {"components",
                       {{{"type", "RectTransform"},
                         {"fields", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 0.5}}, {"anchoredPosition", {16, 0}}, {"sizeDelta", {-32, 0}}}}},
                        {{"type", "Text"},
                         {"fields",
                          {{"text", "READ-OUTS"}, {"fontSize", 19}, {"alignment", 4}, {"color", {1, 1, 1, 1}}, {"raycastTarget", false},
                           {"font", "DejaVuSans-Bold.ttf"}}}}}}};
  canvas["children"].push_back(
      {{"name", "Cab read-outs"},
       {"id", READOUTS_TOGGLE},
       {"active", false},
       {"components",
        {rect({1, 1}, {-250, -210}, {170, 64}),
         {{"type", "Image"}, {"fields", {{"color", {0.16, 0.2, 0.27, 0.9}}}}},
         {{"type", "Toggle"},
          {"fields",
           {{"isOn", true},
            {"graphic", {{"ref", READOUTS_CHECK}}},
            {"onValueChanged",
             {{"calls", {{{"target", {{"ref", READOUTS}}}, {"component", "CabReadouts"}, {"op", "ShowReadouts"}, {"dynamic", true}}}}}}}}}}},
       {"children",
        {{{"name", "Check"},
          {"id", READOUTS_CHECK},
          {"components",
           {{{"type", "RectTransform"},
             {"fields", {{"anchorMin", {0, 0}}, {"anchorMax", {0, 1}}, {"pivot", {0, 0.5}}, {"anchoredPosition", {8, 0}}, {"sizeDelta", {20, -16}}}}},
            {{"type", "Image"}, {"fields", {{"color", {0.2, 0.9, 0.3, 1}}, {"raycastTarget", false}}}}}}},
         label}}});
  // Not a rig: it rides in the rig list only to land beside them in the scene.
  rigs.push_back({{"name", "Cab read-outs switch"},
                  {"id", READOUTS},
                  {"components",
                   {{{"type", "CabReadouts"},
                     {"fields", {{"cabRig", {{"ref", CAB_RIG}}}, {"readouts", readouts}, {"toggle", {{"ref", READOUTS_TOGGLE}}}}}}}}});
  return true;
}

}  // namespace worldgen
