#include "StockTemplates.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include "Cabs.h"
#include "FreightStock.h"
#include "StockMeshes.h"
#include "StockPaints.h"
#include "TemplateJson.h"

namespace stock {

namespace {

// Measurements as the files show them: rounded to 0.1 mm, so single-precision values read plainly.
double rounded(double v) { return std::round(v * 1e4) / 1e4; }

constexpr double kRail = -1.5;  // rail top below the templates' origin
const double kBuffer = rounded(Dimensions::kBufferHeight);
const double kDriverRadius = rounded(Dimensions::kDriverRadius);
const double kDriverZ[] = {3.3, 1.5, -0.3};  // the steam locomotive's driving wheels, leading first

const char* const kVisuals[] = {"Body mesh", "Cab mesh", "Frame mesh",      "Body",  "Front gear",
                                "Back gear", "Lights",   "Interior lights", "Doors", "Map marker"};

constexpr int kMapLayer = 12;           // drawn by the map camera only, with the track's minimap strips
constexpr double kMarkerHeight = 6.0;   // above the rail top, over the roofs

std::string material(const std::string& name) { return "materials/stock/" + name + ".json"; }
std::string meshFile(const std::string& name) { return "meshes/stock/" + name + ".mesh"; }

Json* findId(Json& obj, int id) {
  if (obj.contains("id") && obj["id"] == id) return &obj;
  if (obj.contains("children"))
    for (auto& c : obj["children"])
      if (Json* r = findId(c, id)) return r;
  return nullptr;
}
void removeChildren(Json& obj, const std::vector<std::string>& names) {
  Json kept = Json::array();
  for (auto& c : obj["children"]) {
    const std::string n = c.value("name", "");
    bool drop = false;
    for (auto& x : names) drop = drop || n == x;
    if (!drop) kept.push_back(c);
  }
  obj["children"] = std::move(kept);
}
Json refs(const std::vector<int>& ids) {
  Json r = Json::array();
  for (int id : ids) r.push_back(Json{{"ref", id}});
  return r;
}

// Component ids of the dressing, clear of the ids the physics of the templates uses.
class Ids {
 public:
  int operator()() { return ++n_; }

 private:
  int n_ = 500;
};

// An object with a mesh renderer; `id` receives the renderer's id.
Json renderer(const std::string& name, const std::string& mesh, const std::vector<std::string>& materials, Ids& ids,
              int& id, Json pos = Json::array({0, 0, 0}), Json rot = nullptr, int shadows = 1) {
  id = ids();
  Json mats = Json::array();
  for (auto& m : materials) mats.push_back(material(m));
  Json o = {{"name", name},
            {"position", std::move(pos)},
            {"components",
             Json::array({Json{{"type", "MeshFilter"}, {"fields", {{"mesh", meshFile(mesh)}}}},
                          Json{{"type", "MeshRenderer"},
                               {"id", id},
                               {"fields", {{"materials", mats}, {"shadowCastingMode", shadows}}}}})}};
  if (!rot.is_null()) o["rotation"] = std::move(rot);
  return o;
}

const std::vector<std::string> kDetail = {"underframe", "steel", "glass", "roof", "interior"};

// The lamps' lenses, lit and dark; each lamp mesh has two renderers, one of them enabled, and both
// sit in the vehicle's lights list, so toggling the lights swaps them.
struct LampKind {
  const char* mesh;  // BODY_<mesh>_lodN
  const char* name;
  const char* lit;
  const char* dark;
  bool inside;  // an interior light
};
const LampKind kLamps[] = {{"head_lamps", "Head lamps", "lamp_white", "lamp_white_off", false},
                           {"tail_lamps", "Tail lamps", "lamp_red", "lamp_red_off", false},
                           {"cabin_lamps", "Cabin lamps", "lamp_white", "lamp_white_off", true}};

// Renderer ids of a vehicle's lenses, for its external and internal lights lists.
struct Lenses {
  std::vector<int> outside, inside;
};

// Takes off everything a previous run dressed the vehicle with.
void strip(Json& root) {
  removeChildren(root, std::vector<std::string>(std::begin(kVisuals), std::end(kVisuals)));
  for (const char* b : {"Front bogie", "Back bogie"}) {
    Json& bogie = child(root, b);
    Json kept = Json::array();
    for (auto& c : bogie["children"])
      if (c.value("name", "").rfind("Frame", 0) != 0) kept.push_back(c);
    bogie["children"] = std::move(kept);
    for (auto& w : bogie["children"]) w["children"] = Json::array();
  }
  if (Json* fans = findChild(root, "Fans"))
    for (auto& f : (*fans)["children"]) f.erase("children");
}

using Levels = std::vector<std::vector<int>>;

Json meshRenderer(int id, const std::string& mat, bool enabled) {
  Json r = {{"type", "MeshRenderer"}, {"id", id}};
  if (!enabled) r["enabled"] = false;
  r["fields"] = {{"materials", Json::array({material(mat)})}, {"shadowCastingMode", 0}};
  return r;
}

// Body levels, lamp lenses, bogie frames, wheelsets and coupling gear, all in one level-of-detail
// group; answers the lenses.
Lenses dress(Json& root, Ids& ids, const std::set<std::string>& meshes, const std::string& body, const std::string& paint,
             double length, double couplerZ, bool powered) {
  Levels lods(3);
  Lenses lenses;
  Json bodyObj = {{"name", "Body"}, {"position", Json::array({0, kRail, 0})}, {"children", Json::array()}};
  for (int lod = 0; lod < 3; ++lod) {
    const std::string n = std::to_string(lod);
    int pid = 0, did = 0;
    Json p = renderer("LOD" + n + " paint", body + "_paint_lod" + n, {paint}, ids, pid);
    Json d = renderer("LOD" + n + " detail", body + "_detail_lod" + n, lod < 2 ? kDetail : std::vector<std::string>{"roof"},
                      ids, did);
    bodyObj["children"].push_back(std::move(p));
    bodyObj["children"].push_back(std::move(d));
    lods[lod].push_back(pid);
    lods[lod].push_back(did);
    for (const LampKind& k : kLamps) {
      const std::string mesh = body + "_" + k.mesh + "_lod" + n;
      if (!meshes.count(mesh + ".mesh")) continue;
      const int lit = ids(), dark = ids();
      bodyObj["children"].push_back(Json{
          {"name", std::string(k.name) + " LOD" + n},
          {"position", Json::array({0, 0, 0})},
          {"components", Json::array({Json{{"type", "MeshFilter"}, {"fields", {{"mesh", meshFile(mesh)}}}},
                                      meshRenderer(lit, k.lit, true), meshRenderer(dark, k.dark, false)})}});
      for (int id : {lit, dark}) {
        lods[lod].push_back(id);
        (k.inside ? lenses.inside : lenses.outside).push_back(id);
      }
    }
  }
  root["children"].push_back(std::move(bodyObj));
  const std::string frame = powered ? "bogie_powered" : "bogie";
  for (const char* b : {"Front bogie", "Back bogie"}) {
    Json& bogie = child(root, b);
    for (int lod = 0; lod < 2; ++lod) {
      int fid = 0;
      const std::string n = std::to_string(lod);
      bogie["children"].push_back(renderer("Frame LOD" + n, frame + "_lod" + n, {"bogie"}, ids, fid));
      lods[lod].push_back(fid);
    }
    for (auto& w : bogie["children"]) {
      if (!findComponent(w, "TrainWheel_v3")) continue;
      for (int lod = 0; lod < 2; ++lod) {
        int wid = 0;
        const std::string n = std::to_string(lod);
        w["children"].push_back(renderer("Wheelset LOD" + n, "wheelset_lod" + n, {"wheel"}, ids, wid));
        lods[lod].push_back(wid);
      }
    }
  }
  // The front link reaches over the neighbour's hook; the back one hangs until it is used.
  struct Gear {
    const char* name;
    const char* mesh;
    double z;
    Json rot;
  };
  for (const Gear& g : {Gear{"Front gear", "gear_linked", couplerZ, nullptr},
                        Gear{"Back gear", "gear_hanging", -couplerZ, Json::array({0, 180, 0})}}) {
    int gid = 0;
    root["children"].push_back(
        renderer(g.name, g.mesh, {"underframe"}, ids, gid, Json::array({0, kRail + kBuffer, g.z}), g.rot));
    lods[0].push_back(gid);
    lods[1].push_back(gid);
  }
  Json kept = Json::array();
  for (auto& c : root["components"])
    if (c.value("type", "") != "LODGroup") kept.push_back(c);
  root["components"] = std::move(kept);
  const double heights[] = {0.3, 0.08, 0.012};
  Json levels = Json::array();
  for (int i = 0; i < 3; ++i) levels.push_back(Json{{"screenRelativeTransitionHeight", heights[i]}, {"renderers", refs(lods[i])}});
  root["components"].push_back(Json{
      {"type", "LODGroup"},
      {"fields", {{"localReferencePoint", Json::array({0, 0.5, 0})}, {"size", length}, {"lods", std::move(levels)}}}});
  return lenses;
}

// The vehicle's mark on the map: not in the level-of-detail group, so the map camera always draws it.
void mapMarker(Json& root, const std::string& mesh, const std::string& mat) {
  root["children"].push_back(Json{
      {"name", "Map marker"},
      {"layer", kMapLayer},
      {"position", Json::array({0, kRail + kMarkerHeight, 0})},
      {"components", Json::array({Json{{"type", "MeshFilter"}, {"fields", {{"mesh", meshFile(mesh)}}}},
                                  Json{{"type", "MeshRenderer"},
                                       {"fields", {{"materials", Json::array({material(mat)})},
                                                   {"shadowCastingMode", 0},
                                                   {"receiveShadows", false}}}},
                                  Json{{"type", "MapMarker"}, {"fields", {{"referenceSize", 100}}}}})}});
}

// Adds renderers made after the body (fan blades, loads, door leaves) to levels of the group.
void alsoInLevels(Json& root, const std::vector<int>& ids, std::initializer_list<int> levels = {0, 1}) {
  Json& lods = component(root, "LODGroup")["fields"]["lods"];
  for (int lv : levels)
    for (int id : ids) lods[lv]["renderers"].push_back(Json{{"ref", id}});
}

Json spot(const std::string& name, Json pos, Ids& ids, int& id, Json colour = Json::array({1, 0.95, 0.85})) {
  id = ids();
  return {{"name", name},
          {"position", std::move(pos)},
          {"rotation", Json::array({4, 0, 0})},
          {"components",
           Json::array({Json{{"type", "Light"},
                             {"id", id},
                             {"fields",
                              {{"type", 2}, {"color", colour}, {"intensity", 2.5}, {"range", 70}, {"spotAngle", 50}}}}})}};
}

Json point(const std::string& name, Json pos, Ids& ids, int& id, Json colour, double intensity, int range) {
  id = ids();
  return {{"name", name},
          {"position", std::move(pos)},
          {"components", Json::array({Json{{"type", "Light"},
                                           {"id", id},
                                           {"fields", {{"type", 1}, {"color", colour}, {"intensity", intensity}, {"range", range}}}}})}};
}

void locoLights(Json& root, Ids& ids, const Lenses& lenses, double frontZ, double headY, double headX) {
  Json lights = {{"name", "Lights"}, {"children", Json::array()}};
  std::vector<int> lightIds = lenses.outside;
  for (auto [s, n] : {std::pair{1, "right"}, std::pair{-1, "left"}}) {
    int id = 0;
    lights["children"].push_back(spot(std::string("Headlight ") + n, Json::array({s * headX, kRail + headY, frontZ + 0.15}), ids, id));
    lightIds.push_back(id);
  }
  int id = 0;
  lights["children"].push_back(
      point("Tail lights", Json::array({0, kRail + 1.7, -frontZ - 0.3}), ids, id, Json::array({1, 0.1, 0.05}), 1.5, 4));
  lightIds.push_back(id);
  root["children"].push_back(std::move(lights));
  component(root, "TrainController_v3")["fields"]["externalLights"] = refs(lightIds);
}

// ---- locomotive performance --------------------------------------------------------------------------

// The speed law takes a locomotive's top speed (70 × HPT) and its acceleration (power / weight ×
// HPT / 10, m/s²) from one factor by slope, the height difference between its bogies. So each
// locomotive gets its level top speed from HPT(0), and a power that keeps a light engine's
// acceleration within what wheels on rails can grip (about a third of g).
struct Performance {
  double levelKph;
  double power;
  double bogieSpacing;                              // metres between the bogie pivots
  std::vector<std::pair<double, double>> byGrade;  // (grade in %, share of the level top speed)
};

const Performance kDiesel{100, 1700, 12, {{-5, 1.12}, {-3, 1.08}, {0, 1}, {1, 0.8}, {2, 0.62}, {3, 0.48}, {5, 0.3}}};
const Performance kSteam{95, 1600, 12, {{-5, 1.1}, {-3, 1.06}, {0, 1}, {1, 0.78}, {2, 0.6}, {3, 0.46}, {5, 0.28}}};
const Performance kElectric{120, 1600, 12, {{-5, 1.12}, {-3, 1.08}, {0, 1}, {1, 0.84}, {2, 0.68}, {3, 0.55}, {5, 0.36}}};

// HPT keys [slope, factor, in tangent, out tangent], smooth through the points.
Json powerCurve(const Performance& p) {
  std::vector<double> t, v;
  for (auto [grade, share] : p.byGrade) {
    t.push_back(p.bogieSpacing * grade / 100);
    v.push_back(share * p.levelKph / 70);
  }
  Json keys = Json::array();
  const size_t n = t.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t a = i == 0 ? 0 : i - 1, b = i + 1 == n ? i : i + 1;
    const double slope = (v[b] - v[a]) / (t[b] - t[a]);
    keys.push_back(Json::array({rounded(t[i]), rounded(v[i]), rounded(slope), rounded(slope)}));
  }
  return keys;
}

void setPerformance(Json& controller, const Performance& p) {
  controller["maxSpeed"] = p.levelKph;  // the ceiling starts where the level track puts it
  controller["trainPower"] = p.power;
  controller["HPT"] = powerCurve(p);
}

// ---- the vehicles ----------------------------------------------------------------------------------

class Dresser {
 public:
  Dresser(std::filesystem::path content, const std::vector<std::string>& meshes)
      : content_(std::move(content)), meshes_(meshes.begin(), meshes.end()) {}

  // Vehicle sounds are loud: each keeps full loudness out to about where the chase cameras stand
  // (a 1 m reach left a train 15 m away at a fifteenth of its volume); the horn carries furthest.
  static void hearingDistances(Json& object) {
    static const std::map<std::string, float> reach = {{"Horn", 40.0f}, {"Bell", 20.0f}, {"Engine", 15.0f},
                                                       {"Door chime", 6.0f}, {"Air release", 8.0f}};
    if (object.contains("components"))
      for (Json& c : object["components"])
        if (c.value("type", "") == "AudioSource") {
          auto it = reach.find(object.value("name", ""));
          c["fields"]["minDistance"] = it != reach.end() ? it->second : 12.0f;
        }
    if (object.contains("children"))
      for (Json& child : object["children"]) hearingDistances(child);
  }

  // The template as the content folder has it, or as this run dressed it.
  Json load(const std::string& rel) {
    if (auto it = dressed_.find(rel); it != dressed_.end()) return it->second;
    std::ifstream in(content_ / rel, std::ios::binary);
    if (!in) throw Fault("cannot be read");
    Json doc = Json::parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    if (!doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].empty())
      throw Fault("has no objects");
    return doc;
  }
  void save(const std::string& rel, Json doc) {
    for (Json& o : doc["objects"]) hearingDistances(o);
    order_.push_back(rel);
    dressed_[rel] = std::move(doc);
  }
  std::vector<TemplateFile> files() const {
    std::vector<TemplateFile> out;
    for (auto& rel : order_) out.push_back({rel, dressed_.at(rel).dump(1) + "\n"});
    return out;
  }

  Json diesel() {
    Json doc = load("templates/locomotive.json");
    Json& root = doc["objects"][0];
    strip(root);
    Ids ids;
    const Lenses lenses = dress(root, ids, meshes_, "diesel", "diesel_crimson", 18.0, 9.0, true);
    locoLights(root, ids, lenses, 8.1, 2.85, 0.42);
    mapMarker(root, "map_arrow", "map_marker");
    setPerformance(component(root, "TrainController_v3")["fields"], kDiesel);
    for (auto& f : child(root, "Fans")["children"]) {
      int bid = 0;
      f["children"] = Json::array({renderer("Blades", "fan", {"bogie"}, ids, bid, Json::array({0, -0.04, 0}))});
      alsoInLevels(root, {bid}, {0});
    }
    child(root, "Smoke")["position"] = Json::array({0, 2.7, 2.6});  // over the exhaust stack
    dressCab(root, "diesel", kRail);
    save("templates/locomotive.json", doc);
    return doc;
  }

  void electric(Json doc) {
    Json& root = doc["objects"][0];
    root["name"] = "Electric locomotive";
    strip(root);
    Ids ids;
    const Lenses lenses = dress(root, ids, meshes_, "electric", "electric_green", 18.0, 9.0, true);
    locoLights(root, ids, lenses, 8.2, 2.15, 0.95);
    mapMarker(root, "map_arrow", "map_marker");
    removeChildren(root, {"Smoke", "Fans"});
    Json& f = component(root, "TrainController_v3")["fields"];
    f.erase("smokeParticles");
    f["locomotiveFans"] = Json::array();
    f["trainWeight"] = 84.0;
    setPerformance(f, kElectric);
    component(root, "Rigidbody")["fields"]["mass"] = 84000.0;
    component(child(child(root, "Sounds"), "Engine"), "AudioSource")["fields"]["clip"] = "sounds/electric_hum.wav";
    dressCab(root, "electric", kRail);
    save("templates/electric_locomotive.json", doc);
  }

  // Built like the diesel; driven by three pairs of large wheels between its two trucks, which
  // are the diesel's bogies (the physics is the same).
  void steam(Json doc) {
    Json& root = doc["objects"][0];
    root["name"] = "Steam locomotive";
    strip(root);
    Ids ids;
    const Lenses lenses = dress(root, ids, meshes_, "steam", "steam_black", 18.0, 9.0, false);
    locoLights(root, ids, lenses, 8.4, 1.95, 0.6);
    mapMarker(root, "map_arrow", "map_marker");
    removeChildren(root, {"Fans"});
    Json& f = component(root, "TrainController_v3")["fields"];
    f["locomotiveFans"] = Json::array();
    f["trainWeight"] = 95.0;
    setPerformance(f, kSteam);
    f["minSmokeEmission"] = 6.0;
    f["maxSmokeEmission"] = 90.0;
    component(root, "Rigidbody")["fields"]["mass"] = 95000.0;
    Json& smoke = child(root, "Smoke");
    smoke["position"] = Json::array({0, kRail + 4.35, 6.3});  // out of the chimney
    Json& puff = component(smoke, "ParticleEmitter")["fields"];
    puff["startSize"] = Json::array({0.8, 1.8});
    puff["startColour"] = Json::array({0.22, 0.22, 0.22, 0.7});
    Json& body = child(root, "Body");
    std::vector<int> drivers, meshes;
    std::vector<Json*> driverObjs;
    int n = 0;
    for (double z : kDriverZ) {
      const int wid = ids();
      Json wheel = {{"name", "Driver " + std::to_string(++n)},
                    {"position", Json::array({0, kDriverRadius, z})},
                    {"components", Json::array({Json{{"type", "TrainWheel_v3"},
                                                     {"id", wid},
                                                     {"fields", {{"visualWheels", true}, {"radius", kDriverRadius}}}}})},
                    {"children", Json::array()}};
      for (int lod = 0; lod < 2; ++lod) {
        int rid = 0;
        const std::string l = std::to_string(lod);
        wheel["children"].push_back(renderer("Driver LOD" + l, "driver_lod" + l, {"wheel"}, ids, rid));
        meshes.push_back(rid);
      }
      body["children"].push_back(std::move(wheel));
      f["wheelsScripts"].push_back(Json{{"ref", wid}});
    }
    for (int i = 0; i < 3; ++i) driverObjs.push_back(&child(body, "Driver " + std::to_string(i + 1)));
    rods(body, driverObjs, ids, meshes);
    alsoInLevels(root, meshes);
    steamSounds(root, ids);  // last: it adds a component, which moves the others
    dressCab(root, "steam", kRail);
    save("templates/steam_locomotive.json", doc);
  }

  // The exhaust beat follows the speed (SteamLocomotiveSFX), while the engine switch still starts
  // and stops it through the locomotive's own sound set; the horn is a steam whistle.
  static void steamSounds(Json& root, Ids& ids) {
    Json& sounds = child(root, "Sounds");
    Json& engine = component(child(sounds, "Engine"), "AudioSource");
    engine["fields"]["clip"] = "sounds/steam_chuff.wav";
    engine["fields"]["volume"] = 0.0;
    component(child(sounds, "Horn"), "AudioSource")["fields"]["clip"] = "sounds/steam_whistle.wav";
    Json& controller = component(root, "TrainController_v3");
    if (!controller.contains("id")) controller["id"] = ids();
    const int controllerId = controller["id"].get<int>();
    // Volume by km/h: a faint beat when barely moving, full at speed.
    Json volume = Json::array();
    for (auto [kph, v] : {std::pair{0.0, 0.05}, std::pair{3.0, 0.45}, std::pair{30.0, 0.8}, std::pair{70.0, 1.0}})
      volume.push_back(Json::array({kph, v, 0, 0}));
    root["components"].push_back(Json{{"type", "SteamLocomotiveSFX"},
                                      {"fields",
                                       {{"trainController", {{"ref", controllerId}}},
                                        {"engine_SFX", {{"ref", engine["id"]}}},
                                        {"engine_minPitch", 0.45},
                                        {"engine_maxPitch", 2.2},
                                        {"engine_volumeOverSpeed", std::move(volume)}}}});
  }

  // Coupling rods from the rear driving wheel's crank pins to the leading one's, connecting rods
  // from the main (middle) wheel's pins to crossheads that slide towards the cylinders. Each rod
  // faces a point (SteamLocoTransLookAt): the coupling rods hang on the rear wheel, which turns
  // after the leading one in the frame, so the pin they face has already moved.
  static void rods(Json& body, const std::vector<Json*>& drivers, Ids& ids, std::vector<int>& meshes) {
    using D = Dimensions;
    const double mainZ = kDriverZ[1];
    const double crossheadZ = mainZ + D::kConnectingRod;  // mid-stroke
    for (const auto& [side, sx] : {std::pair{"left", -1.0}, std::pair{"right", 1.0}}) {
      const std::string s = side;
      // Crank pins: up on the left, forward on the right, at rest.
      const double py = sx < 0 ? D::kCrankRadius : 0.0, pz = sx < 0 ? 0.0 : D::kCrankRadius;
      auto pin = [&](double x) { return Json::array({rounded(sx * x), rounded(py), rounded(pz)}); };
      const int leadPin = ids();
      (*drivers[0])["children"].push_back(
          Json{{"name", "Crank pin " + s}, {"id", leadPin}, {"position", pin(D::kCouplingRodX)}});
      const int guide = ids(), cylinder = ids();
      body["children"].push_back(Json{{"name", "Crosshead guide " + s},
                                      {"id", guide},
                                      {"position", Json::array({rounded(sx * D::kConnectingRodX), rounded(D::kCylinderY), rounded(crossheadZ)})}});
      body["children"].push_back(Json{{"name", "Cylinder " + s},
                                      {"id", cylinder},
                                      {"position", Json::array({rounded(sx * D::kCylinderX), rounded(D::kCylinderY), 6.45})}});
      auto rod = [&](const std::string& name, Json pos, int target, const std::string& mesh) {
        int rid = 0;
        Json r = renderer(name + " mesh", mesh, {"steel"}, ids, rid);
        meshes.push_back(rid);
        return Json{{"name", name},
                    {"position", std::move(pos)},
                    {"components", Json::array({Json{{"type", "SteamLocoTransLookAt"}, {"fields", {{"target", {{"ref", target}}}}}}})},
                    {"children", Json::array({std::move(r)})}};
      };
      Json connecting = rod("Connecting rod " + s, pin(D::kConnectingRodX), guide, "connecting_rod");
      connecting["children"].push_back(rod("Crosshead " + s,
                                           Json::array({rounded(sx * (D::kCylinderX - D::kConnectingRodX)), 0, rounded(D::kConnectingRod)}),
                                           cylinder, "crosshead"));
      (*drivers[1])["children"].push_back(std::move(connecting));
      (*drivers[2])["children"].push_back(rod("Coupling rod " + s, pin(D::kCouplingRodX), leadPin, "coupling_rod"));
    }
  }

  template <class Tweak>
  void wagon(const std::string& src, const std::string& dst, const std::string& body, const std::string& paint,
             const std::string& name, Tweak tweak) {
    Json root = load("templates/" + src)["objects"][0];
    if (!name.empty()) root["name"] = name;
    strip(root);
    Ids ids;
    const Lenses lenses = dress(root, ids, meshes_, body, paint, 14.0, 7.0, false);
    tweak(root, ids, lenses);
    mapMarker(root, "map_car", "map_car");
    save("templates/" + dst, Json{{"objects", Json::array({root})}});
  }

 private:
  std::filesystem::path content_;
  std::set<std::string> meshes_;
  std::map<std::string, Json> dressed_;
  std::vector<std::string> order_;
};

Json& cargo(Json& root) {
  Json& d = component(root, "WagonDetails")["fields"];
  if (!d.contains("cargoObject")) throw Fault("WagonDetails has no cargoObject");
  Json* c = findId(root, d["cargoObject"]["ref"].get<int>());
  if (!c) throw Fault("the cargoObject is not in the template");
  return *c;
}

// The load inside a closed body: hidden until loaded, and in the near levels like the rest.
Json& hiddenLoad(Json& root, Ids& ids) {
  Json& c = cargo(root);
  c["active"] = false;
  if (!c.contains("children") || c["children"].empty()) throw Fault("the cargo object has no mesh");
  Json& r = component(c["children"][0], "MeshRenderer");
  r["id"] = ids();
  alsoInLevels(root, {r["id"].get<int>()});
  return c;
}

void boxLoad(Json& root, Ids& ids, const Lenses&) {
  hiddenLoad(root, ids)["children"][0]["position"] = Json::array({0, 0, 0});  // crates inside the box
}

void tankLoad(Json& root, Ids& ids, const Lenses&) { hiddenLoad(root, ids); }

void hopperLoad(Json& root, Ids& ids, const Lenses&) {
  Json& c = cargo(root);
  c["name"] = "Ballast load";
  c.erase("active");
  int lid = 0;
  c["children"] = Json::array(
      {renderer("Load mesh", "hopper_load", {"ballast_load"}, ids, lid, Json::array({0, kRail - c["position"][1].get<double>(), 0}))});
  alsoInLevels(root, {lid}, {0, 1, 2});
  Json& d = component(root, "WagonDetails")["fields"];
  d["weight_empty"] = 22.0;
  d["weight_full"] = 80.0;
  d["HasCargo"] = true;
}

void tenderFit(Json& root, Ids& ids, const Lenses& lenses) {
  component(root, "Wagon_v3")["fields"]["externalLights"] = refs(lenses.outside);
  Json& c = cargo(root);
  c["name"] = "Coal";
  c.erase("active");
  int lid = 0;
  c["children"] = Json::array(
      {renderer("Load mesh", "tender_coal", {"coal"}, ids, lid, Json::array({0, kRail - c["position"][1].get<double>(), 0}))});
  alsoInLevels(root, {lid}, {0, 1, 2});
  Json& d = component(root, "WagonDetails")["fields"];
  d["weight_empty"] = 30.0;
  d["weight_full"] = 62.0;
  d["HasCargo"] = true;
}

void coachFit(Json& root, Ids& ids, const Lenses& lenses) {
  Json& d = component(root, "WagonDetails")["fields"];
  d.erase("cargoObject");
  d["weight_empty"] = 36.0;
  d["weight_full"] = 42.0;
  d["HasCargo"] = false;
  removeChildren(root, {"Crates", "Cargo collider"});
  // Interior lights and their lamp strips; the tail lamps are its only outside lights.
  component(root, "Wagon_v3")["fields"]["externalLights"] = refs(lenses.outside);
  Json lights = {{"name", "Interior lights"}, {"children", Json::array()}};
  std::vector<int> lightIds = lenses.inside;
  for (double z : {-3.0, 3.0}) {
    int id = 0;
    lights["children"].push_back(point("Ceiling light", Json::array({0, kRail + 3.3, z}), ids, id, Json::array({1, 0.88, 0.65}), 1.2, 6));
    lightIds.push_back(id);
  }
  root["children"].push_back(std::move(lights));
  component(root, "Wagon_v3")["fields"]["internalLights"] = refs(lightIds);
  // Plug doors at both ends of each side; each slides towards the middle of the coach.
  Json doors = {{"name", "Doors"}, {"children", Json::array()}};
  std::vector<int> left, right;
  struct Side {
    const char* name;
    double x;
    int yaw;
  };
  for (const Side& side : {Side{"left", -1.45, 180}, Side{"right", 1.45, 0}})
    for (auto [end, z] : {std::pair{"front", 5.5}, std::pair{"back", -5.5}}) {
      const int worldDir = z > 0 ? -1 : 1;
      const int localDir = side.yaw == 0 ? worldDir : -worldDir;
      const int doorId = ids(), animId = ids();
      int leafId = 0;
      Json leaf = renderer("Leaf", "coach_door", {"coach_green", "glass"}, ids, leafId);
      alsoInLevels(root, {leafId});
      doors["children"].push_back(Json{
          {"name", std::string("Door ") + side.name + " " + end},
          {"position", Json::array({side.x, kRail + 1.2, z})},
          {"rotation", Json::array({0, side.yaw, 0})},
          {"components",
           Json::array({Json{{"type", "Animator"},
                             {"id", animId},
                             {"fields", {{"controller", std::string("animations/stock/coach_door_") +
                                                            (localDir < 0 ? "a" : "b") + ".json"}}}},
                        Json{{"type", "TrainDoor"}, {"id", doorId}, {"fields", {{"animators", refs({animId})}}}}})},
          {"children", Json::array({std::move(leaf)})}});
      (side.yaw == 180 ? left : right).push_back(doorId);
    }
  const int chimeId = ids();
  doors["children"].push_back(Json{
      {"name", "Door chime"},
      {"position", Json::array({0, 0.5, 0})},
      {"components", Json::array({Json{{"type", "AudioSource"},
                                       {"id", chimeId},
                                       {"fields",
                                        {{"clip", "sounds/door_chime.wav"},
                                         {"loop", false},
                                         {"volume", 0.8},
                                         {"spatialBlend", 1.0},
                                         {"maxDistance", 60.0}}}}})}});
  const int warningId = ids();
  doors["children"].push_back(Json{
      {"name", "Door warning"},
      {"position", Json::array({0, 0.5, 0})},
      {"components", Json::array({Json{{"type", "AudioSource"},
                                       {"id", warningId},
                                       {"fields",
                                        {{"clip", "sounds/door_warning.wav"},
                                         {"loop", false},
                                         {"volume", 0.7},
                                         {"spatialBlend", 1.0},
                                         {"maxDistance", 60.0}}}}})}});
  root["children"].push_back(std::move(doors));
  // The passenger space: figures tagged as passengers that walk in ride along with the coach.
  root["children"].push_back(Json{
      {"name", "Passenger space"},
      {"position", Json::array({0, kRail + 1.9, 0})},
      {"components", Json::array({Json{{"type", "BoxCollider"}, {"fields", {{"size", Json::array({2.6, 2.4, 12.5})}, {"isTrigger", true}}}},
                                  Json{{"type", "TrainAttachPassenger"}, {"fields", {{"_passengerTags", Json::array({"Passenger"})}}}}})}});
  root["components"].push_back(Json{{"type", "TrainDoorsController"},
                                    {"fields",
                                     {{"passengerDoorsLeft", refs(left)},
                                      {"passengerDoorsRight", refs(right)},
                                      {"openPassengerDoorSFX", {{"ref", chimeId}}},
                                      {"closeDoorsWarningSFX", {{"ref", warningId}}}}}});
}

}  // namespace

bool dressTemplates(const std::filesystem::path& content, const std::vector<std::string>& meshes,
                    std::vector<TemplateFile>& out, std::string& error) {
  Dresser d(content, meshes);
  std::string current;
  // Each step names the template it reads, so a fault names the file it is in.
  auto step = [&](const std::string& file, auto&& run) {
    current = "templates/" + file;
    run();
  };
  try {
    Json diesel;
    step("locomotive.json", [&] { diesel = d.diesel(); });
    step("locomotive.json", [&] { d.electric(diesel); });
    step("locomotive.json", [&] { d.steam(diesel); });
    step("box_wagon.json", [&] { d.wagon("box_wagon.json", "box_wagon.json", "box_wagon", "box_wagon_brown", "", boxLoad); });
    step("tank_wagon.json", [&] { d.wagon("tank_wagon.json", "tank_wagon.json", "tank_wagon", "tank_wagon_black", "", tankLoad); });
    step("box_wagon.json", [&] {
      d.wagon("box_wagon.json", "hopper_wagon.json", "hopper_wagon", "hopper_wagon_grey", "Hopper wagon", hopperLoad);
    });
    step("box_wagon.json", [&] { d.wagon("box_wagon.json", "coach.json", "coach", "coach_green", "Passenger coach", coachFit); });
    step("box_wagon.json", [&] { d.wagon("box_wagon.json", "tender.json", "tender", "steam_black", "Tender", tenderFit); });
  } catch (const std::exception& e) {
    error = current + ": " + e.what();
    return false;
  }
  out = d.files();
  if (!freightStock(out, error)) return false;
  return addPaints(out, error);
}

}  // namespace stock
