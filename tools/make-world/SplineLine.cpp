#include "SplineLine.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ContentIds.h"
#include "SceneParts.h"
#include "platform/core/Content.h"
#include "world/Bezier.h"

namespace worldgen {

using namespace parts;

namespace {

// The oval: its north straight 44 m south of the main line, its curves of 50 m radius (on
// tighter ones the 18 m locomotive's couplers stand off its neighbour's); the
// station road leaves the straight's west end northwards in a 40 m S-curve, runs 4.5 m off it
// past the platform and rejoins it at the east end.
constexpr float kWestX = 185, kEastX = 325, kNorthZ = -44, kRadius = 50;
constexpr float kRoadOut = 4.5f, kEase = 40;
constexpr float kPlatformOut = 4.35f;  // platform centre from the station road, to the north
constexpr float kRide = 2.1f;          // the stock templates' origin above the spline
constexpr float kMaxSpeed = 40;        // km/h
constexpr float kThrottle = 1.0f;
// From the stop volume to where the locomotive comes to rest, braking from full speed (measured
// in the game run).
constexpr float kBrakingDistance = 34.0f;
constexpr float kLocoHalf = 9, kCoachHalf = 7;  // coupler to coupler: 18 m and 14 m
constexpr int kCoaches = 3;

const char* kBranchProfile = "track/track_branch_profile.json";

// Ids of the line's own objects, clear of the rest of the game scene (the train's vehicles take
// 1000 ids each from TRAIN).
enum : int { LINE = 700000, SWITCH, SWITCH_COMPONENT, TRIGGER, STOP, TRAIN_HOLDER, TRAIN = 710000 };
constexpr int kLocoComponent = 999, kWagonComponent = 998, kDoorsComponent = 997;  // inside each vehicle's id block

std::vector<Vec3> straightChain(Vec3 a, Vec3 b) { return {a, a + (b - a) / 3.0f, a + (b - a) * (2.0f / 3.0f), b}; }

// A quarter circle of radius r from `from`, leaving along `heading` and turning towards `toward`.
std::vector<Vec3> quarter(Vec3 from, Vec3 heading, Vec3 toward, float r) {
  const float k = 0.5523f * r;
  const Vec3 to = from + heading * r + toward * r;
  return {from, from + heading * k, to - toward * k, to};
}

// A chain of cubic pieces sampled by distance along it.
struct Path {
  std::vector<Vec3> points;
  std::vector<float> s;
  explicit Path(const std::vector<Vec3>& c) {
    for (std::size_t k = 0; k + 3 < c.size(); k += 3)
      for (int i = points.empty() ? 0 : 1; i <= 400; ++i) {
        const Vec3 q = Varnock::Splines::Bezier::GetPoint(c[k], c[k + 1], c[k + 2], c[k + 3], float(i) / 400);
        s.push_back(points.empty() ? 0.0f : s.back() + glm::length(q - points.back()));
        points.push_back(q);
      }
  }
  float length() const { return s.back(); }
  std::size_t index(float d) const {
    return std::min<std::size_t>(std::lower_bound(s.begin(), s.end(), d) - s.begin(), points.size() - 1);
  }
  Vec3 at(float d) const { return points[index(d)]; }
  Vec3 heading(float d) const {
    const std::size_t i = std::clamp<std::size_t>(index(d), 1, points.size() - 1);
    return glm::normalize(points[i] - points[i - 1]);
  }
};

struct Chains {
  std::vector<Vec3> north, road, east1, east2, south, west1, west2;
};

Chains chains(float y) {
  Chains c;
  const Vec3 nw(kWestX, y, kNorthZ), ne(kEastX, y, kNorthZ), sw(kWestX, y, kNorthZ - 2 * kRadius),
      se(kEastX, y, kNorthZ - 2 * kRadius);
  c.north = straightChain(nw, ne);
  c.east1 = quarter(ne, {1, 0, 0}, {0, 0, -1}, kRadius);
  c.east2 = quarter(c.east1.back(), {0, 0, -1}, {-1, 0, 0}, kRadius);
  c.south = straightChain(se, sw);
  c.west1 = quarter(sw, {-1, 0, 0}, {0, 0, 1}, kRadius);
  c.west2 = quarter(c.west1.back(), {0, 0, 1}, {1, 0, 0}, kRadius);
  const Vec3 out(0, 0, kRoadOut), half(kEase / 2, 0, 0);
  const Vec3 a = nw + Vec3(kEase, 0, 0) + out, b = ne - Vec3(kEase, 0, 0) + out;
  c.road = {nw, nw + half, a - half, a};
  for (Vec3 q : straightChain(a, b)) if (q != a) c.road.push_back(q);
  for (Vec3 q : std::vector<Vec3>{b + half, ne - half, ne}) c.road.push_back(q);
  return c;
}

json* componentOf(json& o, const std::string& type) {
  if (!o.contains("components")) return nullptr;
  for (auto& c : o["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

// A stock template's vehicle made to follow splines: the physics parts (bodies, joints, bogie
// guides, rail sensors, couplers, the cab) left out, the model lifted onto the rails under an
// object that stands on the spline and carries a kinematic body for the trigger volumes.
bool splineVehicle(const std::string& contentDir, const std::string& path, int offset, json& out, json& physicsFields,
                   std::string& error) {
  json doc;
  if (!platform::readJsonFile(contentDir + "/" + path, doc, error)) return false;
  tools::renumberIds(doc, offset);
  json t = doc["objects"][0];
  static const std::set<std::string> dropObjects = {"Front coupler", "Back coupler", "Joint anchor", "Left sensor",
                                                    "Right sensor", "Locomotive collider", "Cab", "Passenger space"};
  static const std::set<std::string> dropComponents = {"BogieGuide", "TrainWheelsTruck", "RailSensor"};
  auto strip = [&](auto&& self, json& o) -> void {
    if (o.contains("components")) {
      json kept = json::array();
      for (auto& c : o["components"])
        if (!dropComponents.count(c.value("type", ""))) kept.push_back(c);
      o["components"] = kept;
    }
    if (!o.contains("children")) return;
    json kept = json::array();
    for (auto& ch : o["children"])
      if (!dropObjects.count(ch.value("name", ""))) {
        self(self, ch);
        kept.push_back(ch);
      }
    o["children"] = kept;
  };
  strip(strip, t);
  // Smoke and sparks with seeds of their own: an emitter without one draws it from the run's
  // random numbers as it is made, before the free-build train is assembled.
  int emitterSeed = offset;
  auto seedEmitters = [&](auto&& self, json& o) -> void {
    if (json* e = componentOf(o, "ParticleEmitter")) e->at("fields")["randomSeed"] = ++emitterSeed;
    if (o.contains("children"))
      for (auto& ch : o["children"]) self(self, ch);
  };
  seedEmitters(seedEmitters, t);
  json model = {{"name", "Model"}, {"position", {0, kRide, 0}}, {"children", t["children"]}, {"components", json::array()}};
  // The level-of-detail group keeps the renderers that are left.
  std::set<int> ids;
  auto collect = [&](auto&& self, const json& o) -> void {
    if (o.contains("id")) ids.insert(o["id"].get<int>());
    for (const char* k : {"components", "children"})
      if (o.contains(k))
        for (auto& x : o[k]) self(self, x);
  };
  collect(collect, model);
  if (json* lod = componentOf(t, "LODGroup")) {
    json g = *lod;
    for (auto& level : g["fields"]["lods"]) {
      json kept = json::array();
      for (auto& r : level["renderers"])
        if (ids.count(r["ref"].get<int>())) kept.push_back(r);
      level["renderers"] = kept;
    }
    model["components"].push_back(g);
  }
  json root = {{"name", t["name"]}, {"id", t["id"]}, {"tag", "Train"}, {"components", json::array()}, {"children", {model}}};
  if (t.contains("layer")) root["layer"] = t["layer"];
  json body = {{"type", "Rigidbody"}, {"fields", {{"isKinematic", true}, {"useGravity", false}}}};
  if (json* rb = componentOf(t, "Rigidbody"); rb && rb->contains("id")) body["id"] = (*rb)["id"];
  root["components"].push_back(body);
  if (json* box = componentOf(t, "BoxCollider")) {
    json b = *box;
    auto& f = b["fields"];
    json centre = f.value("center", json::array({0, 0, 0}));
    centre[1] = centre[1].get<float>() + kRide;
    f["center"] = centre;
    root["components"].push_back(b);
  }
  for (const char* type : {"TrainController_v3", "Wagon_v3"})
    if (json* c = componentOf(t, type)) physicsFields = (*c)["fields"];
  if (json* doors = componentOf(t, "TrainDoorsController")) root["components"].push_back(*doors);
  out = root;
  return true;
}

// A physics vehicle's field, or null.
json field(const json& fields, const char* name) { return fields.contains(name) ? fields[name] : json(); }

}  // namespace

void layoutSplineLine(Plan& p) {
  const Chains c = chains(p.yardHeight);
  p.lines.push_back({kLoopNorth, c.north});
  p.lines.push_back({kLoopStationRoad, c.road, kBranchProfile});
  p.lines.push_back({kLoopEast1, c.east1});
  p.lines.push_back({kLoopEast2, c.east2});
  p.lines.push_back({kLoopSouth, c.south});
  p.lines.push_back({kLoopWest1, c.west1});
  p.lines.push_back({kLoopWest2, c.west2});
}

bool composeSplineLine(const std::string& contentDir, const Plan& plan, json& scene, std::map<std::string, std::string>& files,
                       std::string& error) {
  (void)files;
  const float y = plan.yardHeight;
  const Chains c = chains(y);
  json* railway = findByName(scene, "Railway");
  json* manager = findByName(scene, "Routes");
  if (!railway || !manager || !componentOf(*manager, "RouteManager")) {
    error = "the game scene has no Railway or route manager for the loop line";
    return false;
  }
  // The tracks' splines are the routes' splines: the trains run on the rails' own curves.
  std::map<std::string, json> spline;
  for (auto& t : (*railway)["children"])
    if (json* s = componentOf(t, "Spline"); s && s->contains("id")) spline[t.value("name", "")] = {{"ref", (*s)["id"]}};
  for (const char* name : {kLoopNorth, kLoopStationRoad, kLoopEast1, kLoopEast2, kLoopSouth, kLoopWest1, kLoopWest2})
    if (!spline.count(name)) {
      error = std::string("the world has no track ") + name;
      return false;
    }
  // Route 0 runs through on the straight, route 1 by the station road; both share the curves and
  // the south side, so a train re-routed anywhere on those stays where it is.
  json through = json::array({spline[kLoopNorth]}), station = json::array({spline[kLoopStationRoad]});
  for (const char* name : {kLoopEast1, kLoopEast2, kLoopSouth, kLoopWest1, kLoopWest2})
    through.push_back(spline[name]), station.push_back(spline[name]);
  (*componentOf(*manager, "RouteManager"))["fields"]["_routes"] = {{{"_name", "Loop line through"}, {"_splines", through}},
                                                                   {{"_name", "Loop line station"}, {"_splines", station}}};

  json kids = json::array();
  // ---- the switch at the straight's west end: its button's picture shows where the next train
  // goes (the branch: into the station). Its trigger stands near the end of the west curve, where
  // the whole train is on splines both routes share, and lists the switch twice: the first throw
  // routes the train by the position and turns the switch over, the second turns it back and
  // routes it again the other way, so the train goes where the switch was set and the switch
  // stays where the player left it.
  const Path west(c.west2);
  const Vec3 points(kWestX, y, kNorthZ);
  kids.push_back({{"name", "Loop line switch"},
                  {"id", SWITCH},
                  {"components",
                   {{{"type", "RailroadSwitch_v3"},
                     {"id", SWITCH_COMPONENT},
                     {"fields", {{"Activated", false}, {"_affectedRoutes", {0, 1}}}}}}}});
  kids.push_back({{"name", "Loop line switch sign"},
                  {"position", vec(points + Vec3(-4, 0, kRoadOut + 5))},
                  {"rotation", {0, 90, 0}},
                  {"components", {{{"type", "TrackSwitchSignPos"}, {"fields", {{"railroadSwitch", {{"ref", SWITCH_COMPONENT}}}}}}}},
                  {"children",
                   {shape("Post", "cube", {0, 1.5f, 0}, {0.2f, 3, 0.2f}, "materials/demo_white.json"),
                    shape("Plate", "cube", {0, 3.1f, 0}, {0.9f, 0.6f, 0.08f}, "materials/demo_yellow.json")}}});
  const float triggerAt = west.length() - 10;
  kids.push_back({{"name", "Loop line switch trigger"},
                  {"id", TRIGGER},
                  {"position", vec(west.at(triggerAt) + Vec3(0, kRide, 0))},
                  {"rotation", {0, yawOf(west.heading(triggerAt)), 0}},
                  {"components",
                   {{{"type", "BoxCollider"}, {"fields", {{"size", {4, 4, 2}}, {"isTrigger", true}}}},
                    {{"type", "SwitchTrigger"},
                     {"fields",
                      {{"_switchMode", 0},
                       {"_railroadSwitches", {{{"ref", SWITCH_COMPONENT}}, {{"ref", SWITCH_COMPONENT}}}}}}}}}});

  // ---- the station on the road: platform, shelter, name boards; the stop volume
  const Path road(c.road);
  const float platformFrom = kWestX + kEase, platformTo = kEastX - kEase;
  const float mid = (platformFrom + platformTo) / 2, half = (platformTo - platformFrom) / 2;
  const float roadZ = kNorthZ + kRoadOut;
  json st = {{"name", "Loop line station"},
             {"position", {mid, y, roadZ + kPlatformOut}},
             {"children",
              {shape("Platform", "cube", {0, 0.45f, 0}, {platformTo - platformFrom, 1.5f, 5.0f}, "materials/world/platform.json"),
               shape("Shelter walls", "cube", {0, 2.6f, 1.6f}, {10, 2.8f, 1.8f}, "materials/world/shelter.json"),
               shape("Shelter roof", "cube", {0, 4.1f, 1.1f}, {11, 0.2f, 3.2f}, "materials/world/girder.json")}}};
  for (float x : {-half + 4, half - 4}) {
    st["children"].push_back(shape("Sign post", "cube", {x, 2.2f, 1.9f}, {0.12f, 2.0f, 0.12f}, "materials/demo_white.json"));
    st["children"].push_back(shape("Name board", "cube", {x, 3.3f, 1.9f}, {2.6f, 0.6f, 0.1f}, "materials/demo_red.json"));
  }
  int lodIds = LINE + 100;
  addLodGroup(st, lodIds, platformTo - platformFrom, 0.02f, {0, 2, 0});
  kids.push_back(st);
  // The locomotive comes to rest with its front at the platform's east end, the coaches beside it.
  const float stopMark = platformTo - 1 - kLocoHalf;
  kids.push_back({{"name", "Loop line station stop"},
                  {"id", STOP},
                  {"position", {stopMark - kBrakingDistance, y + kRide, roadZ}},
                  {"rotation", {0, 90, 0}},
                  {"components",
                   {{{"type", "BoxCollider"}, {"fields", {{"size", {4, 4, 2}}, {"isTrigger", true}}}},
                    {{"type", "StationStopTrigger"},
                     {"fields", {{"_stopMode", 0}, {"_stationDoorDirection", 1}, {"_stopTimeout", 12}}}}}}});

  // ---- the train: a diesel locomotive and three coaches, on the through route at the middle of
  // the straight, heading east
  json loco, locoFields;
  if (!splineVehicle(contentDir, "templates/locomotive.json", TRAIN, loco, locoFields, error)) return false;
  const Path north(c.north);
  const float startAt = north.length() / 2;
  loco["name"] = "Loop line locomotive";
  loco["position"] = vec(north.at(startAt));
  loco["rotation"] = {0, 90, 0};
  const int locoId = TRAIN + kLocoComponent;
  json wagons = json::array(), coaches = json::array();
  for (int i = 0; i < kCoaches; ++i) {
    json coach, coachFields;
    const int offset = TRAIN + 1000 * (i + 1);
    if (!splineVehicle(contentDir, "templates/coach.json", offset, coach, coachFields, error)) return false;
    coach["name"] = "Loop line coach " + std::to_string(i + 1);
    coach["position"] = vec(north.at(startAt - kLocoHalf - kCoachHalf - 2 * kCoachHalf * float(i)));
    coach["rotation"] = {0, 90, 0};
    coach["components"].push_back({{"type", "SplineBasedWagon"},
                                   {"id", offset + kWagonComponent},
                                   {"fields",
                                    {{"followingOffset", 2 * kCoachHalf},
                                     {"_locomotive", {{"ref", locoId}}},
                                     {"_wheelsScripts", field(coachFields, "wheelsScripts")},
                                     {"_wheelsSFX", field(coachFields, "wheelsSFX")},
                                     {"_wagonConnectionSFX", field(coachFields, "wagonConnectionSFX")},
                                     {"_externalLights", field(coachFields, "externalLights")},
                                     {"_internalLights", field(coachFields, "internalLights")}}}});
    wagons.push_back({{"ref", offset + kWagonComponent}});
    coaches.push_back(coach);
  }
  json lf = {{"splines", through},
             {"speed", 0},
             {"followerBehaviour", 1},  // round the loop
             {"customStartPosition", 50},
             {"followersOffset", kLocoHalf},
             {"linkedFollowersBehaviour", 0},  // a loop: the coaches behind its start wrap to its end
             {"linkedFollowers", wagons},
             {"_enginesOn", true},
             {"_maxSpeed", kMaxSpeed},
             {"_acceleration", kThrottle}};
  for (auto [to, from] : {std::pair{"_wheelsScripts", "wheelsScripts"}, std::pair{"_externalLights", "externalLights"},
                          std::pair{"_hornSFX", "hornSFX"}, std::pair{"_bellSFX", "bellSFX"},
                          std::pair{"_engineSFX", "engineSFX"}, std::pair{"_wheelsSFX", "wheelsSFX"},
                          std::pair{"_brakesSFX", "brakesSFX"}, std::pair{"_smokeParticles", "smokeParticles"},
                          std::pair{"_brakingSparksParticles", "brakingSparksParticles"}})
    if (locoFields.contains(from)) lf[to] = locoFields[from];
  loco["components"].push_back({{"type", "SplineBasedLocomotive"}, {"id", locoId}, {"fields", lf}});
  // At the station: doors open on the platform's side, a warning, doors shut, a horn, away.
  auto self = [&](const char* comp, const char* op) { return call(TRAIN + kDoorsComponent, comp, op); };
  loco["components"].push_back({{"type", "TrainDoorsController"}, {"id", TRAIN + kDoorsComponent}, {"fields", {{"_stationDoorDirection", 1}}}});
  loco["components"].push_back(
      {{"type", "TrainStationController"},
       {"fields",
        {{"onAfterStopping", {{"calls", {self("TrainDoorsController", "OpenPassengersDoors")}}}},
         {"onLeaveWarning", {{"calls", {self("TrainDoorsController", "CloseDoorWarning")}}}},
         {"onBeforeLeaving",
          {{"calls", {self("TrainDoorsController", "ClosePassengersDoors"), call(locoId, "SplineBasedLocomotive", "Honk")}}}}}}});
  json train = {{"name", "Loop line train"}, {"id", TRAIN_HOLDER}, {"children", json::array({loco})}};
  for (auto& co : coaches) train["children"].push_back(co);
  kids.push_back(train);

  scene.push_back({{"name", "Loop line"}, {"id", LINE}, {"children", kids}});
  return true;
}

}  // namespace worldgen
