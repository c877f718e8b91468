#include "WagonPanel.h"

#include "SceneJson.h"

namespace worldgen {

using platform::json;

namespace {

using namespace tools::scene;

// Column geometry, in the canvas's 1280 × 720 reference units from the bottom-left corner: right
// of the reverser, above the cab buttons, below the gauges.
constexpr float kColumnX = 352, kColumnBottom = 100, kColumnWidth = 134, kColumnHeight = 326;
constexpr float kButtonWidth = 126, kButtonHeight = 46;  // rows are 50 apart

// One wagon button: its number on the left, the wagon's picture on the right. It hangs from the
// holder's far edge: the panel sets the holder's height to minus the rows' extent, so that edge
// is the column's foot and the first wagon's button comes out on top.
json buttonTemplate() {
  json number = {{"name", "Number"},
                 {"id", 2},
                 {"components", {rect({0, 0}, {0, 1}, {0, 0.5}, {4, 0}, {30, 0}), text("0", 22)}}};
  json picture = {{"name", "Picture"},
                  {"components",
                   {rect({1, 0.5}, {1, 0.5}, {1, 0.5}, {-4, 0}, {88, 33}),
                    {{"type", "RawImage"}, {"fields", {{"raycastTarget", false}}}}}}};
  json button = {{"name", "Wagon button"},
                 {"id", 1},
                 {"components",
                  {rect({0.5, 1}, {0.5, 1}, {0.5, 0.5}, {0, 0}, {kButtonWidth, kButtonHeight}),
                   image({0.16, 0.2, 0.27, 0.92}), onClick({call(1, "UIWagonButton", "Decouple")}),
                   {{"type", "UIWagonButton"}, {"fields", {{"txtNum", {{"ref", 2}}}}}}}},
                 {"children", {number, picture}}};
  return json{{"objects", {button}}};
}

}  // namespace

WagonPanelContent wagonPanel(int& nextId, std::map<std::string, std::string>& files) {
  files[kWagonButtonTemplate] = buttonTemplate().dump(1) + "\n";
  const int view = nextId++, holder = nextId++, count = nextId++, manager = nextId++;
  const json BL = {0, 0};
  WagonPanelContent out;
  out.screen.push_back({{"name", "Wagons label"},
                        {"components", {rect(BL, BL, {0.5, 0}, {kColumnX - 18, kColumnBottom + kColumnHeight + 4}, {90, 28}), text("WAGONS", 17)}}});
  out.screen.push_back({{"name", "Wagon count"},
                        {"id", count},
                        {"components", {rect(BL, BL, {0.5, 0}, {kColumnX + 42, kColumnBottom + kColumnHeight + 4}, {36, 28}), text("0", 20)}}});
  // The column scrolls when the train is longer than it (drag it up and down); a tap on a
  // button decouples from that wagon back, at a standstill.
  json holderObj = {{"name", "Wagon buttons"},
                    {"id", holder},
                    {"components", {rect({0, 1}, {1, 1}, {0.5, 0}, {0, 0}, {0, -50})}}};
  out.screen.push_back({{"name", "Wagon column"},
                        {"id", view},
                        {"components",
                         {rect(BL, BL, {0.5, 0}, {kColumnX, kColumnBottom}, {kColumnWidth, kColumnHeight}),
                          image({0.05, 0.06, 0.08, 0.55}),
                          {{"type", "RectMask"}},
                          {{"type", "ScrollRect"}, {"fields", {{"content", {{"ref", holder}}}, {"vertical", true}, {"horizontal", false}}}}}},
                        {"children", {holderObj}}});
  out.manager = {{"name", "Wagon panel"},
                 {"id", manager},
                 {"components",
                  {{{"type", "UIWagonManager"},
                    {"fields",
                     {{"uiParent", {{"ref", holder}}}, {"uiTemplate", kWagonButtonTemplate}, {"txtWagonNymbers", {{"ref", count}}}}}}}}};
  return out;
}

}  // namespace worldgen
