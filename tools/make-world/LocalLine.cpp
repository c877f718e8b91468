#include "LocalLine.h"

#include <cmath>
#include <tuple>

#include "ContentIds.h"
#include "SceneParts.h"
#include "platform/core/Content.h"

namespace worldgen {

using namespace parts;

namespace {

constexpr float kFrom = -240, kTo = 140;   // the line's ends, west of the yard and out of its view
constexpr float kPlatformOut = 4.35f;      // platform centre from the track, to the north (+z)
constexpr float kPlatformTop = 1.2f;       // above the formation: 0.6 m above the rails
// Braking from the local train's speed to a standstill takes this far, measured in the game run.
constexpr float kBrakingDistance = 22.35f;
constexpr float kRideHeight = 0.6f + 1.5f;  // running surface above the formation, vehicles' origin above it

struct StationSpec {
  const char* name;
  float from, to;  // platform along the line
  const char* colour;
};
const StationSpec kStations[] = {{"Westfield", -215, -145, "materials/demo_blue.json"},
                                 {"Eastbrook", 45, 115, "materials/demo_red.json"}};

const char* kCoats[] = {"materials/town_car_red.json",  "materials/town_car_blue.json",  "materials/town_car_green.json",
                        "materials/town_car_yellow.json", "materials/town_facade_ochre.json", "materials/town_car_white.json"};

enum : int { FIGURES = 610000, STATIONS = 612000, TRAIN = 40000 };  // the train's templates take 1000 ids each

// Ids of the figures' renderers, which their level-of-detail groups list.
int figureParts = 613000;

json figure(int& id, int k, Vec3 at, float yaw) {
  json f = {{"name", "Passenger " + std::to_string(k)},
          {"id", id++},
          {"tag", "Passenger"},
          {"position", vec(at)},
          {"rotation", {0, yaw, 0}},
          {"components",
           {{{"type", "Rigidbody"}, {"fields", {{"isKinematic", true}, {"useGravity", false}, {"mass", 70}}}},
            {{"type", "CapsuleCollider"}, {"fields", {{"isTrigger", true}, {"radius", 0.3}, {"height", 1.7}, {"center", {0, 0.85, 0}}}}},
            {{"type", "PassengerWalker"}, {"fields", {{"speed", 1.2 + 0.05 * (k % 5)}}}}}},
          {"children",
           {shape("Body", "cylinder", {0, 0.74f, 0}, {0.44f, 0.74f, 0.3f}, kCoats[k % 6]),
            shape("Head", "sphere", {0, 1.6f, 0}, {0.26f, 0.28f, 0.26f}, "materials/town_facade_cream.json")}}};
  // Out of sight beyond some 45 m.
  addLodGroup(f, figureParts, 1.8f, 0.04f, {0, 0.9f, 0});
  return f;
}

// A platform's passengers: the exchange and the figures waiting on it, spread along it.
json platformCrowd(const std::string& name, Vec3 centreOnTrack, float halfLength, int count, int& id, int& k) {
  json kids = json::array();
  for (int i = 0; i < count; ++i, ++k) {
    const float along = -halfLength * 0.8f + (1.6f * halfLength) * (float(i) + 0.5f) / float(count);
    const float out = kPlatformOut - 2.5f + 1.8f + float((i * 7) % 5) * 0.6f;
    kids.push_back(figure(id, k, Vec3(along, 0, out), 180.0f + float((i * 37) % 60) - 30.0f));  // in the crowd's frame
  }
  return {{"name", name + " passengers"},
          {"position", vec(centreOnTrack)},
          {"components",
           {{{"type", "PlatformPassengers"},
             {"fields", {{"halfLength", halfLength}, {"edge", kPlatformOut - 2.5f}, {"platformDepth", 4.5}}}}}},
          {"children", kids}};
}

// A stored template's tree as scene objects of its own, its ids moved clear of the scene's.
bool inlineTemplate(const std::string& contentDir, const std::string& path, int offset, json& out, std::string& error) {
  json doc;
  if (!platform::readJsonFile(contentDir + "/" + path, doc, error)) return false;
  tools::renumberIds(doc, offset);
  out = doc["objects"][0];
  return true;
}

json* component(json& o, const char* type) {
  for (auto& c : o["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

}  // namespace

bool addPassengerDoorButtons(json& scene, std::string& error) {
  // The cab door's button, wherever on the panel's canvas it sits; the new ones go beside it.
  json* canvas = findByName(scene, "Canvas");
  json *door = nullptr, *holder = nullptr;
  auto find = [&](auto&& self, json& parent) -> void {
    if (door || !parent.contains("children")) return;
    for (auto& o : parent["children"]) {
      if (o.value("name", "") == "Door button") {
        door = &o, holder = &parent;
        return;
      }
      self(self, o);
    }
  };
  if (canvas) find(find, *canvas);
  if (!door) {
    error = "the driver panel has no Door button to set the passenger doors' buttons by";
    return false;
  }
  json made = json::array();
  for (auto [name, label, op, dx] : {std::tuple{"Left doors button", "L DOORS", "PassengerDoorsLeft", -225.0f},
                                     std::tuple{"Right doors button", "R DOORS", "PassengerDoorsRight", -75.0f}}) {
    json b = *door;
    b["name"] = name;
    auto& rect = b["components"][0]["fields"];
    rect["anchoredPosition"][0] = rect["anchoredPosition"][0].get<float>() + dx;
    rect["anchoredPosition"][1] = rect["anchoredPosition"][1].get<float>() + 80;
    b["components"][2]["fields"]["onClick"]["calls"][0]["op"] = op;
    b["children"][0]["components"][1]["fields"]["text"] = label;
    made.push_back(b);
  }
  for (auto& b : made) (*holder)["children"].push_back(b);
  return true;
}

void layoutLocalLine(Plan& p) {
  const float y = p.yardHeight;
  // Three straight pieces, each short enough to bake as one mesh.
  const int pieces = 3;
  for (int i = 0; i < pieces; ++i) {
    const float a = kFrom + (kTo - kFrom) * float(i) / pieces, b = kFrom + (kTo - kFrom) * float(i + 1) / pieces;
    Branch piece{"Local line " + std::to_string(i + 1), {}};
    for (int k = 0; k <= 3; ++k) piece.points.push_back({a + (b - a) * float(k) / 3, y, kLocalLineZ});
    p.lines.push_back(piece);
  }
}

bool composeLocalLine(const std::string& contentDir, const Plan& plan, json& scene, std::map<std::string, std::string>& files_,
                      std::string& error) {
  const float y = plan.yardHeight;
  int id = FIGURES, k = 0;
  json line = {{"name", "Local line"}, {"children", json::array()}};
  auto& kids = line["children"];

  // ---- the stations: platform, shelter, name boards, passengers; the stop volumes
  for (const StationSpec& s : kStations) {
    const float mid = (s.from + s.to) / 2, half = (s.to - s.from) / 2;
    json st = {{"name", std::string(s.name) + " station"},
               {"position", {mid, y, kLocalLineZ + kPlatformOut}},
               {"children",
                {shape("Platform", "cube", {0, 0.45f, 0}, {s.to - s.from, 1.5f, 5.0f}, "materials/world/platform.json")}}};
    json shelter = {{"name", "Shelter"},
                    {"children",
                     {shape("Shelter walls", "cube", {0, 2.6f, 1.6f}, {10, 2.8f, 1.8f}, "materials/world/shelter.json"),
                      shape("Shelter roof", "cube", {0, 4.1f, 1.1f}, {11, 0.2f, 3.2f}, "materials/world/girder.json")}}};
    addLodGroup(shelter, figureParts, 11, 0.06f, {0, 2.6f, 1.4f});
    st["children"].push_back(shelter);
    for (float x : {-half + 4, half - 4}) {
      json sign = {{"name", "Sign"},
                   {"children",
                    {shape("Sign post", "cube", {x, 2.2f, 1.9f}, {0.12f, 2.0f, 0.12f}, "materials/demo_white.json"),
                     shape("Name board", "cube", {x, 3.3f, 1.9f}, {2.6f, 0.6f, 0.1f}, s.colour)}}};
      addLodGroup(sign, figureParts, 3.5f, 0.03f, {x, 2.5f, 1.9f});
      st["children"].push_back(sign);
    }
    kids.push_back(st);
    kids.push_back(platformCrowd(s.name, {mid, y + kPlatformTop, kLocalLineZ}, half - 3, 6, id, k));
  }
  // The line's ends: buffers, and no zones that act through the player's panel.
  for (auto [x, dir] : {std::pair{kFrom + 4, -1.0f}, std::pair{kTo - 4, 1.0f}})
    kids.push_back(shape("Buffer", "cube", {x, y + 1.2f, kLocalLineZ}, {3.2f, 1.6f, 1}, "materials/demo_yellow.json", 90));
  // Westfield stops trains running back (west), Eastbrook those running forward (east); each
  // turns the train round, so it leaves the way it came.
  struct Stop {
    const char* name;
    float at;
    int mode, reverse;
  };
  for (Stop s : {Stop{"Westfield stop", kLocalWestMark + kBrakingDistance, 4, 2}, Stop{"Eastbrook stop", kLocalEastMark - kBrakingDistance, 3, 1}})
    kids.push_back({{"name", s.name},
                    {"id", STATIONS + int(kids.size())},
                    {"position", {s.at, y + 2.1f, kLocalLineZ}},
                    {"rotation", {0, 90, 0}},
                    {"components",
                     {{{"type", "BoxCollider"}, {"fields", {{"size", {4, 4, 2}}, {"isTrigger", true}}}},
                      {{"type", "StationStopTrigger"},
                       {"fields",
                        {{"_stopMode", s.mode}, {"_stationDoorDirection", 1}, {"_stopTimeout", 12}, {"_reverseTrainDirection", true},
                         {"_reverseDirectionMode", s.reverse}}}}}}});

  // ---- the local train at Westfield, facing east: a locomotive and two coaches
  json loco;
  if (!inlineTemplate(contentDir, "templates/electric_locomotive.json", TRAIN, loco, error)) return false;
  const int locoId = loco["id"];
  loco["name"] = "Local train";
  loco["position"] = {kLocalWestMark, y + kRideHeight, kLocalLineZ};
  loco["rotation"] = {0, 90, 0};
  if (json* c = component(loco, "TrainController_v3")) c->at("fields")["enginesOn"] = true;
  // Its first stop is where it stands, at Westfield; then away east.
  loco["components"].push_back({{"type", "TrainTimetableStart"}, {"fields", {{"throttle", 0.5}, {"stopTimeout", 12}, {"doorSide", 1}}}});
  auto self = [&](const char* comp, const char* op) { return call(locoId, comp, op); };
  loco["components"].push_back({{"type", "TrainDoorsController"}, {"fields", {{"_stationDoorDirection", 1}}}});
  loco["components"].push_back({{"type", "PassengerTags"}, {"fields", {{"passengerTags", {"Passenger"}}}}});
  loco["components"].push_back(
      {{"type", "TrainStationController"},
       {"fields",
        {{"onAfterStopping", {{"calls", {self("TrainDoorsController", "OpenPassengersDoors")}}}},
         {"onLeaveWarning", {{"calls", {self("TrainDoorsController", "CloseDoorWarning")}}}},
         {"onBeforeLeaving",
          {{"calls", {self("TrainDoorsController", "ClosePassengersDoors"), self("TrainController_v3", "Honk")}}}}}}});
  json stock = json::array({loco});
  for (int i = 0; i < 2; ++i) {
    json coach;
    if (!inlineTemplate(contentDir, "templates/coach.json", TRAIN + 1000 * (i + 1), coach, error)) return false;
    const float x = kLocalWestMark - 16 - 14 * float(i);
    coach["name"] = "Local coach " + std::to_string(i + 1);
    coach["position"] = {x, y + kRideHeight, kLocalLineZ};
    coach["rotation"] = {0, 90, 0};
    stock.push_back(coach);
    // Two riders aboard each coach from the start.
    for (float along : {-3.0f, 3.0f}) kids.push_back(figure(id, k++, {x + along, y + kPlatformTop, kLocalLineZ + 0.3f}, 90));
  }

  // Stored as templates, each at its place, and copied in when the scene starts: after the
  // free-build train is assembled, so the run's random draws for it stay as they were.
  json originals = json::array();
  const char* files[] = {"templates/local_train_locomotive.json", "templates/local_train_coach_1.json",
                         "templates/local_train_coach_2.json"};
  for (std::size_t i = 0; i < stock.size(); ++i) {
    files_[files[i]] = json{{"objects", {stock[i]}}}.dump(1) + "\n";
    originals.push_back(files[i]);
  }
  line["components"] = {{{"type", "SpawnOnStart"}, {"fields", {{"originals", originals}}}}};

  // ---- the main line's platform by the yard: passengers for the player's train
  const float mid = (plan.platformFrom + plan.platformTo) / 2, half = (plan.platformTo - plan.platformFrom) / 2;
  kids.push_back(platformCrowd("Main platform", {mid, y + kPlatformTop, 0}, half - 4, 6, id, k));
  scene.push_back(line);
  return true;
}

}  // namespace worldgen
