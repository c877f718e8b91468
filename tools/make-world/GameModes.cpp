#include "GameModes.h"

namespace worldgen {

using platform::json;

namespace {

constexpr float kTenderLength = 14.0f;  // the tender's couplers stand 14 m apart
constexpr float kTenderAt = -16.0f;     // its centre behind the locomotive's: couplers touching
enum : int { CORE = kGameCoreId, PAUSE, PAUSE_BUTTON, PAUSE_PANEL };

const json TC = {0.5, 1}, MID = {0.5, 0.5};

json rect(json aMin, json aMax, json pos, json size) {
  return {{"type", "RectTransform"},
          {"fields", {{"anchorMin", aMin}, {"anchorMax", aMax}, {"pivot", {0.5, 0.5}}, {"anchoredPosition", pos}, {"sizeDelta", size}}}};
}

json label(const std::string& text, int size) {
  return {{"name", "Label"},
          {"components",
           {rect({0, 0}, {1, 1}, {0, 0}, {0, 0}),
            {{"type", "Text"},
             {"fields",
              {{"text", text}, {"fontSize", size}, {"alignment", 4}, {"color", {1, 1, 1, 1}}, {"raycastTarget", false},
               {"font", "DejaVuSans-Bold.ttf"}}}}}}};
}

json button(const std::string& name, json anchor, json pos, json size, const std::string& text, int target,
            const char* component, const char* op) {
  return {{"name", name},
          {"components",
           {rect(anchor, anchor, pos, size),
            {{"type", "Image"}, {"fields", {{"color", {0.16, 0.2, 0.27, 0.92}}}}},
            {{"type", "Button"},
             {"fields", {{"onClick", {{"calls", {{{"target", {{"ref", target}}}, {"component", component}, {"op", op}}}}}}}}}}},
          {"children", {label(text, 26)}}};
}

json* findNamed(json& list, const std::string& name) {
  for (auto& o : list)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

json* componentOf(json& object, const std::string& type) {
  for (auto& c : object["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

// Over everything, dimming the paused scene; its buttons are large for a thumb.
json pausePanel() {
  json box = {{"name", "Box"},
              {"components", {rect(MID, MID, {0, 0}, {420, 380}), {{"type", "Image"}, {"fields", {{"color", {0.08, 0.1, 0.14, 0.96}}}}}}},
              {"children",
               {{{"name", "Title"}, {"components", {rect(TC, TC, {0, -45}, {380, 60})}}, {"children", {label("PAUSED", 34)}}},
                button("Resume button", TC, {0, -130}, {320, 72}, "RESUME", PAUSE, "GamePause", "Resume"),
                button("Restart button", TC, {0, -215}, {320, 72}, "RESTART", CORE, "GameCore", "Restart"),
                button("Lobby button", TC, {0, -300}, {320, 72}, "LOBBY", CORE, "GameCore", "GoToMainMenu")}}};
  return {{"name", "Pause panel"},
          {"id", PAUSE_PANEL},
          {"active", false},
          {"components", {rect({0, 0}, {1, 1}, {0, 0}, {0, 0}), {{"type", "Image"}, {"fields", {{"color", {0, 0, 0, 0.55}}}}}}},
          {"children", {box}}};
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
  json* spawnerObj = findNamed(scene, "Train build spawner");
  json* spawner = spawnerObj ? componentOf(*spawnerObj, "TrainBuildSpawner") : nullptr;
  if (!spawner) return error = "the game scene has no Train build spawner", false;
  json& fields = (*spawner)["fields"];
  fields["locomotives"].push_back(kSteamGameTemplate);  // appended: stored choices keep their meaning
  json offsets = json::array();
  for (const auto& l : fields["locomotives"]) offsets.push_back(l == kSteamGameTemplate ? kTenderLength : 0.0f);
  fields["wagonOffsets"] = offsets;

  // ---- the pause button on the driving screen and the panel it opens
  json* canvas = findNamed(scene, "Canvas");
  if (!canvas) return error = "the game scene has no Canvas", false;
  json pauseButton = button("Pause button", TC, {0, -50}, {136, 70}, "PAUSE", PAUSE, "GamePause", "Pause");
  pauseButton["id"] = PAUSE_BUTTON;
  (*canvas)["children"].push_back(pauseButton);
  (*canvas)["children"].push_back(pausePanel());
  scene.push_back({{"name", "Pause"},
                   {"id", PAUSE},
                   {"components",
                    {{{"type", "GamePause"}, {"fields", {{"pausePanel", {{"ref", PAUSE_PANEL}}}, {"pauseButton", {{"ref", PAUSE_BUTTON}}}}}},
                     // Escape (27) pauses and resumes at a keyboard.
                     {{"type", "KeyTrigger"},
                      {"fields", {{"key", 27}, {"onPressed", {{"calls", {{{"target", {{"ref", PAUSE}}}, {"component", "GamePause"}, {"op", "TogglePause"}}}}}}}}}}}});
  scene.push_back({{"name", "Game core"},
                   {"id", CORE},
                   {"components", {{{"type", "GameCore"}}, {{"type", "TrainManager"}}, {{"type", "CrashlyticsInit"}}}}});
  return true;
}

}  // namespace worldgen
