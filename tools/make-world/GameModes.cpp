#include "GameModes.h"

#include "SceneJson.h"
#include "SettingsPanel.h"

namespace worldgen {

using platform::json;

namespace {

using namespace tools::scene;

constexpr float kTenderLength = 14.0f;  // the tender's couplers stand 14 m apart
constexpr float kTenderAt = -16.0f;     // its centre behind the locomotive's: couplers touching
enum : int { CORE = kGameCoreId, PAUSE, PAUSE_BUTTON, PAUSE_PANEL, PAUSE_BOX };
constexpr int kSettingsIds = 6700;  // the settings panel's own ids run from here

const json TC = {0.5, 1}, MID = {0.5, 0.5};

json button(const std::string& name, json anchor, json pos, json size, const std::string& caption, int target,
            const char* component, const char* op, json arg = nullptr) {
  return tools::scene::button(name, pinned(anchor, pos, size), image({0.16, 0.2, 0.27, 0.92}),
                              {call(target, component, op, arg)}, labelChild(caption, 26));
}

// Over everything, dimming the paused scene; its buttons are large for a thumb.
json pausePanel(const json& settingsPanel) {
  json settingsButton = button("Settings button", TC, {0, -385}, {320, 72}, "SETTINGS", PAUSE_PANEL, "UIPanelChanger", "SetActive", 1);
  json box = {{"name", "Box"},
              {"id", PAUSE_BOX},
              {"components", {pinned(MID, {0, -42.5}, {420, 465}), image({0.08, 0.1, 0.14, 0.96})}},
              {"children",
               {{{"name", "Title"}, {"components", {pinned(TC, {0, -45}, {380, 60})}}, {"children", {labelChild("PAUSED", 34)}}},
                button("Resume button", TC, {0, -130}, {320, 72}, "RESUME", PAUSE, "GamePause", "Resume"),
                button("Restart button", TC, {0, -215}, {320, 72}, "RESTART", CORE, "GameCore", "Restart"),
                button("Lobby button", TC, {0, -300}, {320, 72}, "LOBBY", CORE, "GameCore", "GoToMainMenu"), settingsButton}}};
  return {{"name", "Pause panel"},
          {"id", PAUSE_PANEL},
          {"active", false},
          {"components",
           {filling(), image({0, 0, 0, 0.55}),
            // The settings take the box's place; their BACK brings the box back.
            {{"type", "UIPanelChanger"}, {"fields", {{"gameObjects", {{{"ref", PAUSE_BOX}}, {{"ref", kSettingsIds}}}}}}}}},
          {"children", {box, settingsPanel}}};
}

}  // namespace

bool addGameModes(json& scene, Output& out, std::string& error) {
  // ---- the steam locomotive places its tender behind itself; the free build's wagons stand
  // one tender further back for it
  auto steam = out.files.find(kSteamGameTemplate);
  if (steam == out.files.end()) return error = std::string("the game scene has no ") + kSteamGameTemplate, false;
  json doc = json::parse(steam->second);
  doc["objects"][0]["components"].push_back(
      {{"type", "SteamLocomotiveCoalCarSpawner"}, {"fields", {{"coalCar", "templates/tender.json"}, {"distance", kTenderAt}}}});
  steam->second = doc.dump(1) + "\n";
  json* spawnerObj = findByName(scene, "Train build spawner");
  json* spawner = spawnerObj ? componentOf(*spawnerObj, "TrainBuildSpawner") : nullptr;
  if (!spawner) return error = "the game scene has no Train build spawner", false;
  json& fields = (*spawner)["fields"];
  fields["locomotives"].push_back(kSteamGameTemplate);  // appended: stored choices keep their meaning
  json offsets = json::array();
  for (const auto& l : fields["locomotives"]) offsets.push_back(l == kSteamGameTemplate ? kTenderLength : 0.0f);
  fields["wagonOffsets"] = offsets;

  // ---- the pause button on the driving screen and the panel it opens
  json* canvas = findByName(scene, "Canvas");
  if (!canvas) return error = "the game scene has no Canvas", false;
  json pauseButton = button("Pause button", TC, {0, -50}, {136, 70}, "PAUSE", PAUSE, "GamePause", "Pause");
  pauseButton["id"] = PAUSE_BUTTON;
  (*canvas)["children"].push_back(pauseButton);
  // The settings panel takes the box's place in the pause panel; its settings object stays live at
  // the scene's root, so the stored level, volume and full screen apply when the scene starts.
  tools::SettingsPanel settings = tools::makeSettingsPanel(
      kSettingsIds, "Settings",
      json::array({call(PAUSE_PANEL, "UIPanelChanger", "SetActive", 0)}));
  (*canvas)["children"].push_back(pausePanel(settings.panel));
  scene.push_back(settings.settings);
  scene.push_back({{"name", "Pause"},
                   {"id", PAUSE},
                   {"components",
                    {{{"type", "GamePause"}, {"fields", {{"pausePanel", {{"ref", PAUSE_PANEL}}}, {"pauseButton", {{"ref", PAUSE_BUTTON}}}}}},
                     // Escape (27) pauses and resumes at a keyboard.
                     {{"type", "KeyTrigger"},
                      {"fields", {{"key", 27}, {"onPressed", {{"calls", {call(PAUSE, "GamePause", "TogglePause")}}}}}}}}}});
  scene.push_back({{"name", "Game core"},
                   {"id", CORE},
                   {"components", {{{"type", "GameCore"}}, {{"type", "TrainManager"}}, {{"type", "CrashlyticsInit"}}}}});
  return true;
}

}  // namespace worldgen
