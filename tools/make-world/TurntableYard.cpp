#include "TurntableYard.h"

#include <algorithm>
#include <cmath>

#include "SceneParts.h"

namespace worldgen {

using namespace parts;

namespace {

// The pit south of the long straight's east end, its lead leaving the main line at x = 560.
constexpr float kSwitchX = 560, kGradeFrom = 520, kGrade = 0.01f;  // the main line climbs 1 % from x = 520
constexpr float kPitRadius = 13.0f;      // the bridge is 26 m: a locomotive and a few metres
constexpr float kTrackFromCentre = 16.0f;  // where the lead and the exits' own track begin
constexpr float kExitLength = 36.0f;
constexpr float kRunning = 0.6f;         // running surface above the formation
const Vec3 kPitAt(794, 0, -35);  // at the lead's height where it levels off (x = 760)
// Exit angles (the bridge's +z end toward the exit): the lead comes in from the west.
constexpr float kLeadAngle = 270;
const float kExitAngles[] = {90, 135, 180, 225};
constexpr float kTurnSpeed = 0.1f;  // degrees per physics step: 5 degrees a second

Vec3 pitCentre(const Plan& p) { return Vec3(kPitAt.x, p.yardHeight + kGrade * (kSwitchX + 200 - kGradeFrom), kPitAt.z); }

std::string exitName(float a) {
  char b[32];
  std::snprintf(b, sizeof b, "Turntable exit %03d", int(a));
  return b;
}

// Ids of the yard's own objects, clear of the other parts of the game scene (and below the world's).
enum : int {
  TABLE = 600000, BRIDGE, CAMERA, MOTOR, LOCK, ANCHOR, SCREEN, SCREEN_CANVAS, PICTURE, BACK, MANAGER,
  BRIDGE_PLUS, BRIDGE_MINUS,
  EXIT_STOPPERS = 600100,
  EXIT_BUTTONS = 600200,
  PANEL_CANVAS = 600300,
};
constexpr int kCams = 900;  // the game scene's camera rigs controller

}  // namespace

void layoutTurntableYard(Plan& p) {
  const float y = p.yardHeight;
  const Vec3 c = pitCentre(p);
  // Off the main line to the south, 4.5 m across in 40 m as the yard's branches do, then in a
  // long S (165 m radius at its tightest) out to the pit's line 35 m from the main line.
  // The lead leaves where the main line climbs at 1 % (x = 520 … 650) and climbs with it, its
  // heights the main line's at the same x, so where the two beds lie side by side they meet the
  // ground at one height; it levels off at the pit, 35 m from the main line.
  auto grade = [&](float x) { return y + kGrade * (x - kGradeFrom); };
  Branch lead{"Turntable lead", {}};
  for (Vec3 q : std::vector<Vec3>{{kSwitchX, 0, 0}, {kSwitchX + 20, 0, 0}, {kSwitchX + 20, 0, -4.5f}, {kSwitchX + 40, 0, -4.5f},
                                  {kSwitchX + 120, 0, -4.5f}, {kSwitchX + 120, 0, c.z}, {kSwitchX + 200, 0, c.z}})
    lead.points.push_back({q.x, grade(q.x), q.z});
  const Vec3 end = c + dirOf(kLeadAngle) * kTrackFromCentre;
  const Vec3 from = lead.points.back();
  for (int k = 1; k <= 3; ++k) lead.points.push_back(from + (end - from) * (float(k) / 3));
  p.branches.push_back(lead);
  p.junctions.push_back({"Turntable switch", {kSwitchX, grade(kSwitchX), 0}, {1, 0, 0}, "Turntable lead", false});
  for (float a : kExitAngles) {
    const Vec3 d = dirOf(a), from = c + d * kTrackFromCentre, to = from + d * kExitLength;
    p.lines.push_back({exitName(a), {from, from + (to - from) / 3.0f, from + (to - from) * 2.0f / 3.0f, to}});
    p.bufferStops.push_back({exitName(a), to - d * 6.0f, d});
  }
  p.pads.push_back({c, kPitRadius + 4});
}

bool composeTurntableYard(const Plan& plan, json& scene, std::map<std::string, std::string>& files, std::string& error) {
  const Vec3 c = pitCentre(plan);
  json* canvas = findByName(scene, "Canvas");
  json* overlay = findByName(scene, "Switch Overlay");
  if (!canvas || !overlay) {
    error = "the game scene has no Canvas or Switch Overlay for the turntable";
    return false;
  }
  // The panel's canvas keeps an id given to it already (other parts of the scene name it too).
  if (!canvas->contains("id")) (*canvas)["id"] = PANEL_CANVAS;
  const int panelCanvas = (*canvas)["id"];
  // The exits' short tracks leave the view with the pit's details: from the far end of the yard
  // they are a few pixels, and every one is three draws.
  if (json* railway = findByName(scene, "Railway"))
    for (auto& t : (*railway)["children"])
      if (t.value("name", "").rfind("Turntable exit", 0) == 0)
        for (auto& comp : t["components"])
          if (comp.value("type", "") == "LODGroup") comp["fields"]["size"] = kExitLength / 3;
  auto& of = (*overlay)["components"][0]["fields"];
  of["turntableTemplate"] = "templates/turntable_button.json";
  of["tb_controlsUI"] = {{"ref", panelCanvas}};
  of["tb_UI"] = {{"ref", SCREEN}};
  of["tb_cameras"] = {{"ref", kCams}};

  std::vector<float> offered;
  for (float a = 0; a < 360; a += 45) offered.push_back(a);  // one end or the other faces an exit

  // ---- the bridge: a kinematic body carrying its rail, turned by the turntable
  json bridgeKids = json::array();
  {
    json f = {{"positions", json::array()}, {"tangents", json::array()}, {"ups", json::array()}, {"width", 3.2}};
    for (float z = -kPitRadius - 1.5f; z <= kPitRadius + 1.5f + 1e-3f; z += 0.5f) {
      f["positions"].push_back({0, kRunning, z});
      f["tangents"].push_back({0, 0, 1});
      f["ups"].push_back({0, 1, 0});
    }
    bridgeKids.push_back({{"name", "Bridge rails"}, {"components", {{{"type", "RailCollider"}, {"fields", f}}}}});
  }
  const float len = 2 * kPitRadius - 0.3f;
  for (float x : {-1.15f, 1.15f}) bridgeKids.push_back(shape("Girder", "cube", {x, 0.3f, 0}, {0.45f, 0.52f, len}, "materials/world/girder.json"));
  for (float z = -kPitRadius + 0.8f; z < kPitRadius - 0.5f; z += 2.4f)
    bridgeKids.push_back(shape("Tie", "cube", {0, kRunning - 0.21f, z}, {2.5f, 0.12f, 0.24f}, "materials/demo_sleepers.json"));
  for (float x : {-0.7175f, 0.7175f})
    bridgeKids.push_back(shape("Rail", "cube", {x, kRunning - 0.075f, 0}, {0.07f, 0.15f, len}, "materials/demo_rail.json"));
  for (float z : {-kPitRadius + 0.4f, kPitRadius - 0.4f})
    bridgeKids.push_back(shape("End carriage", "cube", {0, 0.25f, z}, {3.2f, 0.45f, 0.7f}, "materials/world/girder.json"));
  // Stoppers at the bridge's ends: nothing drives off an end that faces no exit.
  for (auto [id, z] : {std::pair{BRIDGE_PLUS, kPitRadius - 1.6f}, std::pair{BRIDGE_MINUS, -kPitRadius + 1.6f}})
    bridgeKids.push_back({{"name", z > 0 ? "Front end stopper" : "Back end stopper"},
                          {"id", id},
                          {"position", {0, 2.1, z}},
                          {"components",
                           {{{"type", "BoxCollider"}, {"fields", {{"size", {4, 4, 1.6}}, {"isTrigger", true}}}},
                            {{"type", "TrainStopperBox"}}}}});
  json bridge = {{"name", "Bridge"},
                 {"id", BRIDGE},
                 {"rotation", {0, 90, 0}},
                 {"components", {{{"type", "Rigidbody"}, {"fields", {{"isKinematic", true}, {"useGravity", false}, {"mass", 60000}}}}}},
                 {"children", bridgeKids}};

  // ---- the pit: floor, rim wall, the ring rail the bridge's ends run on, the king pin
  json pit = json::array();
  pit.push_back(shape("Pit floor", "cylinder", {0, 0.02f, 0}, {2 * kPitRadius, 0.02f, 2 * kPitRadius}, "materials/world/concrete.json"));
  pit.push_back(shape("King pin", "cylinder", {0, 0.2f, 0}, {1.6f, 0.2f, 1.6f}, "materials/world/girder.json"));
  const int rim = 16;
  for (int i = 0; i < rim; ++i) {
    const float a = 360.0f * float(i) / rim;
    const Vec3 d = dirOf(a);
    const float seg = 2 * 3.14159265f * (kPitRadius + 0.3f) / rim + 0.1f;
    pit.push_back(shape("Rim", "cube", d * (kPitRadius + 0.3f) + Vec3(0, 0.3f, 0), {seg, 0.6f, 0.6f}, "materials/world/concrete.json", a));  // long side along the rim
  }
  // Each track's last metres to the rim: rails on a bed.
  std::vector<float> tracks{kLeadAngle};
  for (float a : kExitAngles) tracks.push_back(a);
  for (float a : tracks) {
    const Vec3 d = dirOf(a), across(d.z, 0, -d.x);
    const float mid = (kPitRadius + kTrackFromCentre) / 2 + 0.3f, l = kTrackFromCentre - kPitRadius + 0.6f;
    for (float s : {-0.7175f, 0.7175f})
      pit.push_back(shape("Approach rail", "cube", d * mid + across * s + Vec3(0, kRunning - 0.075f, 0), {0.07f, 0.15f, l},
                          "materials/demo_rail.json", a));
    pit.push_back(shape("Approach bed", "cube", d * mid + Vec3(0, 0.18f, 0), {3.4f, 0.3f, l}, "materials/demo_trackbed.json", a));
  }

  // ---- stoppers: at the pit end of every track, and the switches that open them
  json stoppers = json::array();
  int sid = EXIT_STOPPERS;
  auto stopperSwitch = [&](const std::string& name, int stopper, std::vector<float> angles, bool eitherEnd) {
    stoppers.push_back({{"name", name + " switch"},
                        {"components",
                         {{{"type", "TurntableExitStopper"},
                           {"fields",
                            {{"turntable", {{"ref", TABLE}}}, {"exitAngles", angles}, {"eitherEnd", eitherEnd},
                             {"stopper", {{"ref", stopper}}}}}}}}});
  };
  for (float a : tracks) {
    const Vec3 d = dirOf(a);
    const int id = sid++;
    const std::string name = a == kLeadAngle ? std::string("Turntable lead") : exitName(a);
    stoppers.push_back({{"name", name + " pit stopper"},
                        {"id", id},
                        {"position", vec(c + d * (kTrackFromCentre + 1.5f) + Vec3(0, 2.1f, 0))},  // the yard's root is at the origin
                        {"rotation", {0, a, 0}},
                        {"components",
                         {{{"type", "BoxCollider"}, {"fields", {{"size", {4, 4, 2.5}}, {"isTrigger", true}}}},
                          {{"type", "TrainStopperBox"}}}}});
    stopperSwitch(name + " pit stopper", id, {a}, true);
  }
  std::vector<float> front(tracks.begin(), tracks.end()), back;
  for (float a : tracks) back.push_back(std::fmod(a + 180.0f, 360.0f));
  stopperSwitch("Front end stopper", BRIDGE_PLUS, front, false);
  stopperSwitch("Back end stopper", BRIDGE_MINUS, back, false);

  // Seen from afar the pit's and the bridge's details are left out (under a quarter of the screen).
  int lodIds = 602000;  // clear of the turntable's own object (601000)
  json pitGroup = {{"name", "Pit"}, {"children", pit}};
  addLodGroup(pitGroup, lodIds, 2 * kTrackFromCentre, 0.25f);
  addLodGroup(bridge, lodIds, 2 * kPitRadius, 0.25f);
  json children = json::array({bridge, pitGroup});
  children.push_back({{"name", "Button anchor"}, {"id", ANCHOR}, {"position", {0, 4.5, 0}}});
  children.push_back({{"name", "Motor"},
                      {"id", MOTOR},
                      {"components",
                       {{{"type", "AudioSource"},
                         {"fields", {{"clip", "sounds/turntable_motor.wav"}, {"loop", true}, {"volume", 0.8}, {"spatialBlend", 1.0},
                                     {"maxDistance", 90.0}}}}}}});
  children.push_back({{"name", "Lock"},
                      {"id", LOCK},
                      {"components",
                       {{{"type", "AudioSource"},
                         {"fields", {{"clip", "sounds/turntable_lock.wav"}, {"loop", false}, {"volume", 1.0}, {"spatialBlend", 1.0},
                                     {"maxDistance", 90.0}}}}}}});
  json table = {{"name", "Turntable"},
                {"id", TABLE + 1000},
                {"position", vec(c)},
                {"components",
                 {{{"type", "TurnTable"},
                   {"id", TABLE},
                   {"fields",
                    {{"rotationSpeed", kTurnSpeed}, {"pivot", {{"ref", BRIDGE}}}, {"target", 90.0}, {"uiPos", {{"ref", ANCHOR}}},
                     {"cemera", {{"ref", CAMERA}}}, {"sfxLoop", {{"ref", MOTOR}}}, {"sfxHit", {{"ref", LOCK}}},
                     {"availableRails", offered}}}}}},
                {"children", children}};
  // Its own camera, high over the pit's south-west side, shown while its screen is open.
  json camera = {{"name", "Turntable camera"},
                 {"id", CAMERA},
                 {"active", false},
                 {"position", vec(c + Vec3(-30, 26, -26))},
                 {"components",
                  {{{"type", "VirtualCamera"},
                    {"fields", {{"priority", 100}, {"lookAt", {{"ref", TABLE + 1000}}}, {"lens", {{"fieldOfView", 50}, {"farClipPlane", 1400}}}}}}}}};

  // ---- the control screen: 24 exit buttons round the bridge's picture, and a way back
  const json centre = {0.5, 0.5};
  auto place = [&](json pos, json size) { return pinned(centre, pos, size); };
  auto text = [&](const std::string& t, int size) {
    return json{{"name", "Label"},
                {"components",
                 {{{"type", "RectTransform"},
                   {"fields", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"pivot", centre}, {"sizeDelta", {0, 0}}}}},
                  {{"type", "Text"},
                   {"fields", {{"text", t}, {"fontSize", size}, {"alignment", 4}, {"color", {1, 1, 1, 1}}, {"raycastTarget", false},
                               {"font", "DejaVuSans-Bold.ttf"}}}}}}};
  };
  json screenKids = json::array();
  screenKids.push_back({{"name", "Dial"}, {"components", {place({0, 0}, {560, 560}), image({0.08, 0.1, 0.12, 0.35})}}});
  screenKids.push_back({{"name", "Title"}, {"components", {place({0, 320}, {400, 50})}}, {"children", {text("TURNTABLE", 34)}}});
  screenKids.push_back({{"name", "Bridge picture"},
                        {"id", PICTURE},
                        {"rotation", {0, 0, -90}},  // the bridge starts at 90 degrees
                        {"components", {place({0, 0}, {34, 380}), image({0.85, 0.7, 0.25, 0.9})}},
                        {"children",
                         {{{"name", "Front end"},
                           {"components", {place({0, 170}, {34, 40}), image({0.9, 0.2, 0.15, 1})}}}}}});
  json btns = json::array();
  for (int i = 0; i < 24; ++i) {
    const float a = 15.0f * float(i);
    const Vec3 d = dirOf(a);
    const int id = EXIT_BUTTONS + i;
    screenKids.push_back({{"name", "Exit " + std::to_string(int(a))},
                          {"id", id},
                          {"components",
                           {place({d.x * 240, d.z * 240}, {76, 44}), image({0.16, 0.2, 0.27, 0.95}),
                            onClick({call(MANAGER, "TurntableUI", "Turn", double(a) + 0.0)})}},
                          {"children", {text(std::to_string(int(a)) + "\u00b0", 20)}}});
    btns.push_back({{"ref", id}});
  }
  screenKids.push_back({{"name", "Back"},
                        {"id", BACK},
                        {"components",
                         {place({0, -320}, {180, 60}), image({0.5, 0.15, 0.12, 0.95}), onClick({call(MANAGER, "TurntableUI", "Hide")})}},
                        {"children", {text("BACK", 26)}}});
  json screenCanvas = {{"name", "Turntable screen canvas"},
                       {"id", SCREEN_CANVAS},
                       {"components",
                        {{{"type", "Canvas"}, {"fields", {{"referenceResolution", {1280, 720}}, {"matchWidthOrHeight", 1.0}, {"sortOrder", 2}}}},
                         {{"type", "RectTransform"}}}},
                       {"children",
                        {{{"name", "Turntable screen"},
                          {"id", SCREEN},
                          {"active", false},
                          {"components", {place({0, 0}, {1280, 720})}},
                          {"children", screenKids}}}}};
  json manager = {{"name", "Turntable screen manager"},
                  {"id", MANAGER},
                  {"components",
                   {{{"type", "TurntableUI"},
                     {"fields",
                      {{"cameras", {{"ref", kCams}}}, {"turntableUI", {{"ref", SCREEN}}}, {"controlls", {{"ref", panelCanvas}}},
                       {"uiRail", {{"ref", PICTURE}}}, {"btnBack", {{"ref", BACK}}}, {"btns", btns}}}}}}};

  scene.push_back({{"name", "Turntable yard"}, {"children", {table, camera, {{"name", "Pit stoppers"}, {"children", stoppers}}}}});
  scene.push_back(screenCanvas);
  scene.push_back(manager);

  // The floating button: a copy per turntable, made by the switch overlay.
  json button = {{"objects",
                  {{{"name", "TurntableButton"},
                    {"id", 1},
                    {"components",
                     {{{"type", "RectTransform"},
                       {"fields", {{"anchorMin", centre}, {"anchorMax", centre}, {"pivot", centre}, {"sizeDelta", {96, 48}}}}},
                      image({0.85, 0.55, 0.1, 0.95}), onClick({call(1, "TurntableButton", "Click")}),
                      {{"type", "TurntableButton"}}}},
                    {"children", {text("TURN", 22)}}}}}};
  files["templates/turntable_button.json"] = button.dump(1) + "\n";
  return true;
}

}  // namespace worldgen
