/*
 * Composes the whole lobby scene as one JSON document. Small builders return nested objects for
 * the widgets, panels, stand, lights and camera, and composeLobby joins them with locomotives
 * copied from the content's templates. The parts find each other through numeric ids: buttons call
 * the lobby or the panel switcher by id, and the lobby component receives the ids of the texts,
 * the list and the locomotives. Those ids therefore have to stay distinct across the lobby, the
 * settings panel and the copied models. Copying the models is the one step here that can report an
 * error, and then no text is produced.
 */
#include "LobbyGen.h"

#include "SettingsPanel.h"

#include <cmath>

#include "LobbyModels.h"
#include "SceneJson.h"
#include "platform/core/Registry.h"

namespace lobbygen {

using platform::json;

namespace {

using namespace tools::scene;

constexpr float kPi = 3.14159265358979f;
constexpr float kRailTop = 0.75f;           // the stand's rail tops
constexpr float kModelY = kRailTop + 1.5f;  // the templates' origin stands 1.5 m above the rail top
constexpr float kViewDistance = 40;         // from the stand's middle: the steam locomotive and tender fit
constexpr float kModelRightOfCentre = 10;   // degrees
constexpr const char* kLink = "https://example.org/train-game";  // the studio's page
// Lies above the lobby's own ids, which end at 42 with three locomotives, and below the first
// model block at 10000.
constexpr int kSettingsIds = 700;  // the settings panel's own ids run from here

// Ids of the lobby's own objects; the models' ids move up past these.
enum : int {
  // Unnumbered names count on from the one before, so PANELS is 2 and PAINT is 27. LOCOS is the
  // first of a run: locomotive k gets LOCOS + k, so the ids after 40 must stay free.
  LOBBY = 1, PANELS, CORE,
  LOCO_PANEL = 10, SERVICES_PANEL, SERVICE_LIST, SERVICE_TEMPLATE, SERVICE_TEMPLATE_LABEL,
  MODEL = 20, HP, KW, WEIGHT, FUEL, BUILT, TOP_SPEED, PAINT,
  LOCOS = 40,
};
// The locomotives as the lobby lists them (the free build's order), and their tenders.
struct Shown {
  const char* name;
  const char* file;
  const char* tender;  // null: none
};
// The position here sets a locomotive's id, its block of model ids and its place in the lobby's
// list, so reordering the rows changes all three.
const Shown kShown[] = {{"Diesel", "templates/locomotive.json", nullptr},
                        {"Electric", "templates/electric_locomotive.json", nullptr},
                        {"Steam", "templates/steam_locomotive.json", "templates/tender.json"}};

json vec3(float x, float y, float z) { return json::array({x, y, z}); }

// ---- widgets ---------------------------------------------------------------------------------

const json kPanel = {0.07, 0.09, 0.12, 0.84};
const json kButton = {0.16, 0.2, 0.27, 0.94};
const json kPrimary = {0.12, 0.5, 0.26, 0.96};

// The lobby's texts shrink to fit their boxes. alignment: 3 middle left, 4 middle centre.
TextStyle fitted(bool bold, int alignment, json colour = kWhite) {
  return {.alignment = alignment, .colour = colour, .bold = bold, .bestFit = true};
}

// One anchor serves as both corners of the rectangle, so `size` is the label's full size and not a
// margin around a stretched box. An id is passed for texts that something else refers to.
json label(const std::string& name, json anchor, json pivot, json pos, json size, const std::string& caption, int fontSize,
           bool bold, int alignment, int id = 0, json colour = kWhite) {
  return {{"name", name}, {"components", {rect(anchor, anchor, pivot, pos, size), text(caption, fontSize, fitted(bold, alignment, colour), id)}}};
}

json button(const std::string& name, json anchor, json pivot, json pos, json size, const std::string& caption, json calls,
            json colour = kButton, int fontSize = 24) {
  // The qualification is needed: inside this namespace the local `button` hides the imported one.
  return tools::scene::button(name, rect(anchor, anchor, pivot, pos, size), image(colour), calls,
                              labelChild(caption, fontSize, {0, 0}, {-12, 0}, fitted(true, 4)));
}

json box(const std::string& name, json aMin, json aMax, json pivot, json pos, json size, json children, json colour = kPanel) {
  return {{"name", name},
          {"components", {rect(aMin, aMax, pivot, pos, size), image(colour)}},
          {"children", children}};
}

const json TL = {0, 1}, TR = {1, 1}, BL = {0, 0}, BR = {1, 0}, ML = {0, 0.5}, MC = {0.5, 0.5};

// ---- the panels ------------------------------------------------------------------------------

// The data sheet of the shown locomotive: the model's name over its figures.
json dataSheet() {
  // The model name and the values start empty. Their ids go to the LobbyScene component in
  // composeLobby, which is how the figures find their places.
  json rows = json::array({label("Model", TL, {0, 1}, {16, -12}, {328, 40}, "", 24, true, 3, MODEL)});
  // KW has no caption, so its value reads as a second line under POWER.
  const std::pair<const char*, int> figures[] = {{"POWER", HP},   {"", KW},         {"WEIGHT", WEIGHT},
                                                 {"TOP SPEED", TOP_SPEED}, {"FUEL", FUEL}, {"BUILT", BUILT}};
  const json grey = {0.7, 0.74, 0.8, 1};
  for (int i = 0; i < 6; ++i) {
    // Rows are 34 apart and 30 high. The sixth starts at -232 and ends at -262, inside the sheet's
    // 276; another row would need a taller box.
    const float y = -62.0f - 34.0f * float(i);
    rows.push_back(label(std::string("Row ") + std::to_string(i) + " label", TL, {0, 1}, {16, y}, {120, 30}, figures[i].first, 16,
                         false, 3, 0, grey));
    rows.push_back(label(std::string("Row ") + std::to_string(i) + " value", TL, {0, 1}, {138, y}, {206, 30}, "", 18, true, 3,
                         figures[i].second));
  }
  // From 76 below the top, 276 high, the sheet ends at 352. On the 540 high canvas that leaves 36
  // units above the upper stepper, whose top edge is 152 from the bottom.
  return box("Data sheet", TL, TL, {0, 1}, {20, -76}, {360, 276}, rows);
}

// Stepping the locomotive and the paint, beneath the data sheet.
json stepper(const std::string& name, float y, const std::string& text, int labelId, const char* prev, const char* next) {
  // Two buttons of 76 and a label of 196 take 348 of the 360 units, which leaves a gap of 6 on
  // each side of the label.
  return box(name, BL, BL, {0, 0.5}, {20, y}, {360, 64},
             {button("Previous", ML, {0, 0.5}, {0, 0}, {76, 64}, "\u25c0", {call(LOBBY, "LobbyScene", prev)}, kButton, 28),
              label("Label", MC, {0.5, 0.5}, {0, 0}, {196, 56}, text, 20, true, 4, labelId),
              button("Next", {1, 0.5}, {1, 0.5}, {0, 0}, {76, 64}, "\u25b6", {call(LOBBY, "LobbyScene", next)}, kButton, 28)});
}

// The one panel of the lobby's own two that starts visible. The numbers passed to SetActive are
// positions in the gameObjects list written by composeLobby: 0 is this panel, 1 the services and 2
// the settings. Reordering that list would make these buttons open the wrong panel.
json locomotivePanel() {
  return {{"name", "Locomotive panel"},
          {"id", LOCO_PANEL},
          {"components", {filling()}},
          {"children",
           {label("Title", TL, {0, 1}, {22, -18}, {330, 44}, "CHOOSE YOUR LOCOMOTIVE", 22, true, 3),
            dataSheet(),
            stepper("Locomotive stepper", 120, "LOCOMOTIVE", 0, "PrevLoco", "NextLoco"),
            stepper("Paint stepper", 46, "PAINT", PAINT, "PrevPaint", "NextPaint"),
            button("Website button", TR, {1, 1}, {-20, -18}, {170, 52}, "WEBSITE", {call(LOBBY, "LobbyScene", "OperURL", kLink)}, kButton, 20),
            button("Settings button", TR, {1, 1}, {-20, -80}, {170, 52}, "SETTINGS", {call(PANELS, "UIPanelChanger", "SetActive", 2)}, kButton, 20),
            button("Services button", BR, {1, 0.5}, {-20, 124}, {260, 68}, "SERVICES \u25b6", {call(PANELS, "UIPanelChanger", "SetActive", 1)},
                   kPrimary, 26),
            button("Free build button", BR, {1, 0.5}, {-20, 46}, {260, 68}, "FREE BUILD \u25b6", {call(LOBBY, "LobbyScene", "PlayTrainBuild")},
                   kPrimary, 26)}}};
}

// One service of the list; the lobby copies it into the list, one row per service. Hidden, and in
// the scene, so it can refer to the lobby.
json serviceButtonTemplate() {
  // Anchored across the full width of its parent, so a row is 16 units narrower than the list and
  // 46 high. The click goes to the component on this same object, which holds the references to
  // the lobby and to the title text.
  return {{"name", "Service button template"},
          {"id", SERVICE_TEMPLATE},
          {"active", false},
          {"components",
           {rect({0, 1}, {1, 1}, {0.5, 0}, {0, 0}, {-16, 46}),
            image(kButton), onClick({call(SERVICE_TEMPLATE, "UILobbyServiceButton", "Click")}),
            {{"type", "UILobbyServiceButton"}, {"fields", {{"lobbyScene", {{"ref", LOBBY}}}, {"txt_btnTitle", {{"ref", SERVICE_TEMPLATE_LABEL}}}}}}}},
          {"children",
           {{{"name", "Title"},
             {"components", {filling({6, 0}, {-28, 0}), text("", 21, fitted(true, 3), SERVICE_TEMPLATE_LABEL)}}}}}};
}

json servicesPanel() {
  // Starts with no height because it has no rows yet. It hangs from the top of the view, so rows
  // grow downwards.
  json list = {{"name", "Service list"},
               {"components", {rect({0, 1}, {1, 1}, {0.5, 1}, {0, -8}, {0, 0}, SERVICE_LIST)}}};
  // The mask and the scroll component sit on the fixed frame, while the list inside it is what
  // moves. On a 540 high canvas the frame is 432 high and shifted down by 8, leaving 62 units
  // above and 46 below.
  json view = {{"name", "Service view"},
               {"components",
                {rect({1, 0}, {1, 1}, {1, 0.5}, {-20, -8}, {470, -108}),
                 image(kPanel),
                 {{"type", "RectMask"}},
                 {{"type", "ScrollRect"}, {"fields", {{"content", {{"ref", SERVICE_LIST}}}, {"vertical", true}, {"horizontal", false}}}}}},
               {"children", {list}}};
  return {{"name", "Services panel"},
          {"id", SERVICES_PANEL},
          {"active", false},
          {"components", {filling()}},
          {"children",
           {label("Title", TL, {0, 1}, {22, -18}, {330, 44}, "SERVICES", 24, true, 3),
            label("Hint", TL, {0, 1}, {22, -62}, {400, 60}, "Pick a service to drive. Your locomotive and paint come along where the service allows.", 16,
                  false, 3, 0, {0.8, 0.84, 0.9, 1}),
            view, serviceButtonTemplate(),
            button("Back button", BL, {0, 0.5}, {20, 46}, {200, 64}, "\u25c0 BACK", {call(PANELS, "UIPanelChanger", "SetActive", 0)})}}};
}

// Pixel sizes and offsets in the panels are worked out against this 960 by 540 reference, so
// changing it means checking every panel's layout again.
json canvas(const json& settingsPanel) {
  return {{"name", "Canvas"},
          {"components",
           {{{"type", "Canvas"}, {"fields", {{"referenceResolution", {960, 540}}, {"matchWidthOrHeight", 1.0}, {"sortOrder", 0}}}},
            {{"type", "RectTransform"}}}},
          {"children", {locomotivePanel(), servicesPanel(), settingsPanel}}};
}

// ---- the stand and the view -----------------------------------------------------------------------

json cube(const std::string& name, json pos, json scale, const char* material) {
  // `pos` is the middle of the block and `scale` its full size, so a block's top is at pos.y plus
  // half of scale.y.
  return {{"name", name},
          {"position", pos},
          {"scale", scale},
          {"components",
           {{{"type", "MeshFilter"}, {"fields", {{"mesh", "primitives/cube"}}}},
            {{"type", "MeshRenderer"}, {"fields", {{"materials", {material}}, {"shadowCastingMode", 1}}}}}}};
}

// The heights stack up to kRailTop: the floor's top is at 0, the plinth reaches 0.6, the ballast
// 0.64, the sleepers 0.7 and the rails 0.75. Raising one layer means moving those above it, and
// the locomotives stand on the same constant.
json stand() {
  json parts = json::array({cube("Floor", vec3(0, -0.1f, 0), vec3(160, 0.2f, 160), "materials/lobby/floor.json"),
                            cube("Plinth", vec3(0, 0.3f, 0), vec3(7, 0.6f, 40), "materials/lobby/stand.json"),
                            cube("Plinth edge left", vec3(-3.45f, 0.62f, 0), vec3(0.1f, 0.04f, 40), "materials/lobby/stand_edge.json"),
                            cube("Plinth edge right", vec3(3.45f, 0.62f, 0), vec3(0.1f, 0.04f, 40), "materials/lobby/stand_edge.json"),
                            cube("Ballast", vec3(0, 0.62f, 0), vec3(3.2f, 0.04f, 40), "materials/demo_trackbed.json")});
  // 31 sleepers at 1.3 spacing run from -19.5 to 19.5. With their half width of 0.12 they end at
  // 19.62, just inside the 40 long plinth.
  for (int i = 0; i < 31; ++i)
    parts.push_back(cube("Sleeper " + std::to_string(i), vec3(0, 0.65f, -19.5f + 1.3f * float(i)), vec3(2.6f, 0.1f, 0.24f),
                         "materials/demo_sleepers.json"));
  // The rails' middles are 1.435 apart. Each is 0.05 high, so placing its middle 0.025 under
  // kRailTop puts the running surface exactly there.
  for (float x : {-0.7175f, 0.7175f})
    parts.push_back(cube(x < 0 ? "Rail left" : "Rail right", vec3(x, kRailTop - 0.025f, 0), vec3(0.07f, 0.05f, 40), "materials/demo_rail.json"));
  return {{"name", "Stand"}, {"children", parts}};
}

json light(const std::string& name, json pos, json rot, json fields) {
  return {{"name", name}, {"position", pos}, {"rotation", rot}, {"components", {{{"type", "Light"}, {"fields", fields}}}}};
}

// Euler angles (degrees) that look from `from` at `to`.
json lookAt(float fx, float fy, float fz, float tx, float ty, float tz) {
  // Yaw is measured from +z towards +x, and pitch is negated so that looking down is positive.
  // atan2 also copes with dz = 0, which the stand lights use. Roll is always 0.
  const float dx = tx - fx, dy = ty - fy, dz = tz - fz;
  const float yaw = std::atan2(dx, dz) * 180.0f / kPi;
  const float pitch = -std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 180.0f / kPi;
  return vec3(pitch, yaw, 0);
}

json view() {
  json objects = json::array();
  objects.push_back({{"name", "Render Settings"},
                     {"components",
                      {{{"type", "RenderSettings"},
                        {"fields", {{"ambientLight", {0.36, 0.38, 0.44}}, {"ambientGroundColor", {0.22, 0.2, 0.18}}, {"fog", false}}}}}}});
  // Three quarters from the front, the model right of the middle, clear of the data sheet.
  const float cam[3] = {kViewDistance * 0.68f, 9.0f, kViewDistance * 0.73f};
  // The camera stands at about (27.2, 9, 29.2), some 40 units away over the ground, and aims at a
  // point 0.05 above the floor. That gives a yaw of about -137 and a downward pitch of about 12.6
  // degrees.
  json rotation = lookAt(cam[0], cam[1], cam[2], 0, kModelY - 2.2f, 0);
  // Turning the camera 10 degrees to its left, to about -147, moves the model to the right in the
  // picture without changing its distance or the angle it is seen from.
  rotation[1] = rotation[1].get<float>() - kModelRightOfCentre;
  objects.push_back({{"name", "Main Camera"},
                     {"tag", "MainCamera"},
                     {"position", vec3(cam[0], cam[1], cam[2])},
                     {"rotation", rotation},
                     {"components",
                      {{{"type", "Camera"},
                        {"fields", {{"fieldOfView", 42}, {"nearClipPlane", 0.3}, {"farClipPlane", 300}, {"clearFlags", 1},
                                    {"backgroundColor", {0.1, 0.12, 0.16, 1}}}}}}}});
  objects.push_back(light("Key light", vec3(0, 30, 0), vec3(52, -35, 0),
                          {{"type", 0}, {"color", {1, 0.96, 0.9}}, {"intensity", 1.0}, {"shadows", 2}, {"shadowStrength", 0.7}}));
  // Spot lights over the stand: it is a showroom.
  for (int i = 0; i < 3; ++i) {
    // The lights hang at z = -12, 0 and 12, and each aims straight across the stand from x = 6, y
    // = 12 to the middle at y = 1. lookAt gives yaw -90 and pitch about 61 for all three.
    const float z = -12.0f + 12.0f * float(i);
    objects.push_back(light("Stand light " + std::to_string(i + 1), vec3(6, 12, z), lookAt(6, 12, z, 0, 1, z),
                            {{"type", 2}, {"color", {1, 0.93, 0.82}}, {"intensity", 2.2}, {"range", 30}, {"spotAngle", 60}}));
  }
  objects.push_back(stand());
  return objects;
}

// ---- the locomotives ---------------------------------------------------------------------------------

bool locomotives(const std::string& contentDir, json& objects, json& refs, std::string& error) {
  int k = 0;
  for (const Shown& s : kShown) {
    // Each locomotive owns two blocks of 10000 ids, the second for a tender: the bases are 10000,
    // 30000 and 50000, and the steam locomotive's tender uses 60000. The blocks stay apart only
    // while a template's ids are below 10000.
    const int base = 10000 * (2 * k + 1);
    json model, fields;
    // The copy comes first because detailsOf works with the copied model. Both calls must get the
    // same base, so that the details and the copy agree on ids.
    if (!visualCopy(contentDir, s.file, base, model, error)) return false;
    if (!detailsOf(contentDir, s.file, base, model, fields, error)) return false;
    json children = json::array();
    model["name"] = "Locomotive";
    if (s.tender) {
      // Locomotive and tender as one model, centred on the stand.
      json tender, tenderFields;
      if (!visualCopy(contentDir, s.tender, base + 10000, tender, error)) return false;
      if (!detailsOf(contentDir, s.tender, base + 10000, tender, tenderFields, error)) return false;
      // The tender's renderers join the locomotive's list because only `fields` goes into the
      // component. The rest of the tender's details are left out, so the data sheet shows the
      // locomotive's own figures.
      for (auto& r : tenderFields["allRenderes"]) fields["allRenderes"].push_back(r);
      // The locomotive stands at +z, the camera's side, with its tender behind. The offsets are on
      // the children, so the parent stays at the stand's middle.
      model["position"] = vec3(0, 0, 7);
      tender["name"] = "Tender";
      tender["position"] = vec3(0, 0, -9);
      children.push_back(model);
      children.push_back(tender);
    } else {
      children.push_back(model);
    }
    const int id = LOCOS + k;
    // Each model gets a parent that carries the details and the height above the rails. All of
    // them start inactive, and `refs` keeps the order of kShown for the lobby to step through.
    objects.push_back({{"name", s.name},
                       {"id", id},
                       {"active", false},
                       {"position", vec3(0, kModelY, 0)},
                       {"components", {{{"type", "LocomotiveDetails"}, {"fields", fields}}}},
                       {"children", children}});
    refs.push_back({{"ref", id}});
    ++k;
  }
  return true;
}

}  // namespace

bool composeLobby(const std::string& contentDir, std::string& text, std::string& error) {
  json objects = view();
  json locos = json::array();
  // Leaves before `text` is assigned, so the caller's string is unchanged on failure.
  if (!locomotives(contentDir, objects, locos, error)) return false;
  // The result comes in two parts: the panel goes inside the canvas with the others, while its
  // settings object joins the scene's top level. Its closing call returns to panel 0, the
  // locomotives.
  tools::SettingsPanel settings =
      tools::makeSettingsPanel(kSettingsIds, "Settings", json::array({call(PANELS, "UIPanelChanger", "SetActive", 0)}), 0.8f);
  objects.push_back(canvas(settings.panel));
  objects.push_back(settings.settings);
  // This list gives the SetActive numbers their meaning, so its order must match the buttons. The
  // settings panel is referred to by the first id of its own range.
  objects.push_back({{"name", "Panels"},
                     {"id", PANELS},
                     {"components",
                      {{{"type", "UIPanelChanger"},
                        {"fields", {{"gameObjects", {{{"ref", LOCO_PANEL}}, {{"ref", SERVICES_PANEL}}, {{"ref", kSettingsIds}}}}}}}}}});
  // The lobby is where a banner may show: at the top, over the panels.
  objects.push_back({{"name", "Ads"}, {"components", {{{"type", "StandardAdsManager"}, {"fields", {{"requestBanner", true}}}}}}});
  // Ties the lobby's logic to the objects built above. Each reference must name an id given to one
  // of them, so a renumbered or removed text has to be changed here as well.
  objects.push_back({{"name", "Lobby"},
                     {"id", LOBBY},
                     {"components",
                      {{{"type", "LobbyScene"},
                        {"fields",
                         {{"taskList", "data/task_list.json"}, {"serBtnParent", {{"ref", SERVICE_LIST}}},
                          {"serBtnTemplate", {{"ref", SERVICE_TEMPLATE}}}, {"locos", locos},
                          {"l_model", {{"ref", MODEL}}}, {"l_outputHP", {{"ref", HP}}}, {"l_outputKW", {{"ref", KW}}},
                          {"l_weight", {{"ref", WEIGHT}}}, {"l_fuelTankCapacity", {{"ref", FUEL}}}, {"l_buildYear", {{"ref", BUILT}}},
                          {"l_topSpeed", {{"ref", TOP_SPEED}}}, {"l_paint", {{"ref", PAINT}}}}}}}}});
  objects.push_back({{"name", "Game core"},
                     {"id", CORE},
                     {"components", {{{"type", "GameCore"}}, {{"type", "TrainManager"}}, {{"type", "CrashlyticsInit"}}}}});
  text = json{{"objects", objects}}.dump(1) + "\n";
  return true;
}

}  // namespace lobbygen
