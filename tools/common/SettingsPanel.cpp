/*
 * Lays out a settings panel and the separate object that holds its logic, as two JSON objects tied
 * together by ids. The panel's buttons, slider and toggle call components on the settings object,
 * while that object's fields point back at the panel's text, slider, toggle and level markers.
 * Both therefore have to join the same document, and a shift of ids has to move them together.
 * Rows are placed downwards from the panel's top edge, apart from the BACK button, which hangs on
 * the bottom edge.
 */
#include "SettingsPanel.h"

#include "SceneJson.h"

namespace tools {
namespace {

using namespace scene;

const json kButton = {0.16, 0.2, 0.27, 0.95};

// The distance is in metres and goes into the settings as it stands; the description repeats the
// number in words, so the two have to be changed together.
struct Level {
  const char* title;
  int distance;
  const char* description;
};
// One per engine preset from the lowest: the level number is the preset's index.
const Level kLevels[] = {
    {"VERY LOW", 300, "No shadows, the nearest 300 m drawn: for older phones."},
    {"LOW", 500, "Soft shadows close by, 500 m drawn."},
    {"MEDIUM", 800, "Shadows to 60 m, 800 m drawn: the balance most phones like."},
    {"HIGH", 1200, "Sharp shadows to 90 m, smoother edges, 1200 m drawn."},
};

}  // namespace

SettingsPanel makeSettingsPanel(int idBase, const std::string& name, const json& closeCalls, float scale) {
  // Some of these ids name objects (panel, holder, description, fullCheck), the others components:
  // the description's Text, the Slider, its two rects and the Toggle. The level markers take
  // idBase + 10 to + 13, so a new id must avoid those as well.
  const int panel = idBase, holder = idBase + 30, description = idBase + 1, descriptionText = idBase + 2, volume = idBase + 3,
            volumeFill = idBase + 4, volumeHandle = idBase + 5, fullScreen = idBase + 6, fullCheck = idBase + 7;
  json children = json::array();
  children.push_back({{"name", "Title"}, {"components", {pinned({0.5, 1}, {0, -40}, {600, 50}), text("SETTINGS", 34)}}});
  children.push_back({{"name", "Graphics label"},
                      {"components", {pinned({0.5, 1}, {0, -95}, {600, 34}), text("GRAPHICS", 22, {.bold = false})}}});
  json levels = json::array();
  // The buttons are 160 wide at x -255, -85, 85 and 255, which leaves gaps of 10 and reaches 335
  // either way, inside the panel's 380. A fifth one would land at 425, outside it, so another
  // level needs a new layout as well as a higher loop bound.
  for (int i = 0; i < 4; ++i) {
    const int marker = idBase + 10 + i;
    children.push_back({{"name", std::string("Level ") + kLevels[i].title},
                        {"components",
                         {pinned({0.5, 1}, {-255 + 170 * i, -150}, {160, 64}), image(kButton, true),
                          onClick({call(holder, "SettingsManager", "SelectGQLevel", i)})}},
                        {"children",
                         {labelChild(kLevels[i].title, 20, {0, 4}),
                          {{"name", "Selected"},
                           {"id", marker},
                           {"active", false},
                           {"components", {rect({0, 0}, {1, 0}, {0.5, 0}, {0, 4}, {-24, 6}), image({0.2, 0.9, 0.3, 1}, false)}}}}}});
    // Pushed in step with the buttons, so the index i that a button passes to SelectGQLevel is
    // also the position of its entry here. The marker starts inactive and is found through this
    // reference.
    levels.push_back({{"description", kLevels[i].description}, {"objUI_selected", {{"ref", marker}}}, {"renderDistance", kLevels[i].distance}});
  }
  children.push_back({{"name", "Description"},
                      {"id", description},
                      {"components", {pinned({0.5, 1}, {0, -212}, {660, 44}), text("", 20, {.bold = false}, descriptionText)}}});
  children.push_back({{"name", "Volume label"},
                      {"components", {pinned({0.5, 1}, {-250, -280}, {160, 40}), text("SOUND", 22, {.bold = false})}}});
  // The fill and the handle take no taps, so a touch anywhere on the bar lands on the image of the
  // object that carries the Slider. The handle is 36 + 8 = 44 tall and stands out 4 units above
  // and below the bar.
  children.push_back(
      {{"name", "Volume"},
       {"components",
        {pinned({0.5, 1}, {60, -280}, {420, 36}), image({0.12, 0.14, 0.18, 0.95}, true),
         {{"type", "Slider"},
          {"id", volume},
          {"fields",
           {{"direction", 0}, {"minValue", 0}, {"maxValue", 1}, {"value", 1}, {"fillRect", {{"ref", volumeFill}}},
            {"handleRect", {{"ref", volumeHandle}}},
            {"onValueChanged", {{"calls", {dynamicCall(holder, "PlayerSettings", "SetVolume")}}}}}}}}},
       {"children",
        {{{"name", "Fill"}, {"components", {rect({0, 0}, {0, 1}, {0, 0.5}, {0, 0}, {0, 0}, volumeFill), image({0.3, 0.6, 1, 1}, false)}}},
         {{"name", "Handle"}, {"components", {rect({0, 0}, {0, 1}, {0.5, 0.5}, {0, 0}, {22, 8}, volumeHandle), image({1, 1, 1, 1}, false)}}}}}});
  // The check covers x 10 to 28 of the 260 wide box; the caption, 232 wide and moved right by 14,
  // covers 28 to 260 and so is centred in the space that is left.
  children.push_back(
      {{"name", "Full screen"},
       {"components",
        {pinned({0.5, 1}, {0, -345}, {260, 56}), image(kButton, true),
         {{"type", "Toggle"},
          {"id", fullScreen},
          {"fields",
           {{"isOn", false}, {"graphic", {{"ref", fullCheck}}},
            {"onValueChanged", {{"calls", {dynamicCall(holder, "PlayerSettings", "SetFullScreen")}}}}}}}}},
       {"children",
        {{{"name", "Check"}, {"id", fullCheck}, {"components", {rect({0, 0}, {0, 1}, {0, 0.5}, {10, 0}, {18, -16}), image({0.2, 0.9, 0.3, 1}, false)}}},
         labelChild("FULL SCREEN", 20, {14, 0}, {-28, 0})}}});
  children.push_back(button("Back button", pinned({0.5, 0}, {0, 48}, {220, 64}), image(kButton, true), closeCalls, labelChild("BACK", 24)));
  // The settings apply when the scene starts, so their components sit on an object of their own
  // that stays live while the panel is hidden.
  SettingsPanel out;
  // Only x and y are scaled: at 0.5 the panel covers 380 × 250 canvas units while the offsets
  // inside it stay as written.
  out.panel = {{"name", name + " panel"},
               {"id", panel},
               {"active", false},
               {"scale", {scale, scale, 1}},
               {"components", {pinned({0.5, 0.5}, {0, 0}, {760, 500}), image({0.05, 0.06, 0.08, 0.94}, true)}},
               {"children", children}};
  // The references name the Text, Slider and Toggle components by their own ids, not the objects
  // that carry them.
  out.settings = {{"name", name},
                  {"id", holder},
                  {"components",
                   {{{"type", "SettingsManager"}, {"fields", {{"txtGQDescription", {{"ref", descriptionText}}}, {"levels", levels}}}},
                    {{"type", "PlayerSettings"}, {"fields", {{"volumeSlider", {{"ref", volume}}}, {"fullScreenToggle", {{"ref", fullScreen}}}}}}}}};
  return out;
}

}  // namespace tools
