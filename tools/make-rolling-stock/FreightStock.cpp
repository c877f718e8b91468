#include "FreightStock.h"

#include <filesystem>

#include "Cabs.h"
#include "TemplateJson.h"

namespace stock {

namespace {

void removeChild(Json& obj, const std::string& name) {
  auto& kids = obj["children"];
  for (auto it = kids.begin(); it != kids.end(); ++it)
    if (it->value("name", "") == name) {
      kids.erase(it);
      return;
    }
  throw Fault("object \"" + obj.value("name", "") + "\" has no child \"" + name + "\"");
}
int maxId(const Json& o) {
  int m = o.contains("id") && o["id"].is_number_integer() ? o["id"].get<int>() : 0;
  if (o.contains("components"))
    for (auto& c : o["components"])
      if (c.contains("id")) m = std::max(m, c["id"].get<int>());
  if (o.contains("children"))
    for (auto& c : o["children"]) m = std::max(m, maxId(c));
  return m;
}
Json ref(int id) { return Json{{"ref", id}}; }

// The lead diesel made into a unit that couples as a wagon: its controller gives way to a wagon
// (hinge, joint anchor, freezing), the wagon's details (power, weight) and its own sound and
// smoke, driven from whichever locomotive leads it.
Json dieselUnit(Json doc) {
  Json& root = doc["objects"][0];
  root["name"] = "Diesel unit";
  removeCab(root);  // it runs as a wagon: nobody drives from its cab
  int next = maxId(root) + 1;
  auto comps = root["components"];
  Json controller;
  Json kept = Json::array();
  for (auto& c : comps) {
    if (c["type"] == "TrainController_v3") controller = c["fields"];
    else if (c["type"] != "LODGroup") kept.push_back(c);
  }
  if (controller.is_null()) throw Fault("the locomotive has no TrainController_v3");
  Json lod = component(root, "LODGroup");
  const double front = child(root, "Front coupler")["position"][2].get<double>();
  const int anchorBody = next++, hinge = next++, wagonId = next++, clank = next++;
  // Rests 1 m inside its front coupler while loose, as the wagons' do.
  root["children"].push_back(
      Json{{"name", "Joint anchor"},
           {"layer", 10},
           {"position", Json::array({0, 0, front - 1})},
           {"components", Json::array({Json{{"type", "Rigidbody"}, {"id", anchorBody}, {"fields", {{"mass", 100.0}, {"useGravity", false}}}},
                                       Json{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}, {"size", Json::array({0.2, 0.2, 0.2})}}}}})}});
  Json& sounds = child(root, "Sounds");
  removeChild(sounds, "Horn");
  removeChild(sounds, "Bell");
  Json coupling = child(sounds, "Air release");
  coupling["name"] = "Coupling";
  Json& cs = component(coupling, "AudioSource");
  cs["id"] = clank;
  cs["fields"]["clip"] = "sounds/coupling_clank.wav";
  sounds["children"].push_back(coupling);
  Json& engine = component(child(sounds, "Engine"), "AudioSource");
  engine["fields"]["clip"] = "sounds/diesel_engine_heavy.wav";
  engine["fields"]["playOnAwake"] = true;  // a unit standing in the yard idles
  // Its smoke runs from the start: the lead's state sets the sound and sparks only.
  Json& smoke = component(child(root, "Smoke"), "ParticleEmitter")["fields"];
  smoke["playOnAwake"] = true;
  smoke["rateOverTime"] = 8.0;
  removeChild(root, "Locomotive collider");  // speed zones and missions answer the leader only
  const double weight = controller["trainWeight"].get<double>();
  kept.push_back(Json{{"type", "HingeJoint"},
                      {"id", hinge},
                      {"fields", {{"anchor", Json::array({0, 0, front - 1})}, {"axis", Json::array({0, 1, 0})}, {"connectedBody", ref(anchorBody)}}}});
  kept.push_back(Json{{"type", "RBStopper"}});
  kept.push_back(Json{{"type", "WagonDetails"},
                      {"fields",
                       {{"UIIcon", wagonIconOf("templates/diesel_unit.json")}, {"weight_empty", weight}, {"weight_full", weight},
                        {"isLoco", true}, {"locoPower", kUnitPower}, {"HasCargo", false}}}});
  kept.push_back(Json{{"type", "Wagon_v3"},
                      {"id", wagonId},
                      {"fields",
                       {{"wheelsSFX", controller["wheelsSFX"]}, {"wheelsBackgroundSFX", controller["wheelsBachgroundSFX"]},
                        {"wagonConnectionSFX", ref(clank)}, {"airReleaseSFX", controller["airReleaseSFX"]},
                        {"wheelsScripts", controller["wheelsScripts"]}, {"sensors", controller["sensors"]},
                        {"externalLights", controller["externalLights"]}, {"backJoint", controller["backJoint"]},
                        {"frontJoint", controller["frontJoint"]}, {"jointAnchor", ref(anchorBody)}, {"coupling", 0},
                        {"decouplingSettings", 0}, {"recouplingTimeout", 1.0}}}});
  kept.push_back(Json{{"type", "LocoWagon"},
                      {"fields",
                       {{"wagon", ref(wagonId)}, {"engineSFX", controller["engineSFX"]}, {"brakesSFX", controller["brakesSFX"]},
                        {"idleEnginePitch", 0.6}, {"maxEnginePitch", 0.95}, {"smokeParticles", controller["smokeParticles"]},
                        {"brakingSparksParticles", controller["brakingSparksParticles"]}}}});
  kept.push_back(lod);
  root["components"] = kept;
  return doc;
}

void setIcon(Json& root, const std::string& path) {
  if (Json* d = findComponent(root, "WagonDetails")) {
    Json fields = Json::object();
    fields["UIIcon"] = wagonIconOf(path);
    for (auto& [k, v] : (*d)["fields"].items())
      if (k != "UIIcon") fields[k] = v;
    (*d)["fields"] = fields;
  }
}

// Empty at the start, so a first visit to the chute fills it; its load, coal as the chute pours,
// shows once loaded.
void emptyHopper(Json& root) {
  Json& d = component(root, "WagonDetails")["fields"];
  d["HasCargo"] = false;
  const int load = d["cargoObject"]["ref"].get<int>();
  for (auto& c : root["children"])
    if (c.value("id", 0) == load) {
      c["name"] = "Coal load";
      c["active"] = false;
      for (auto& mesh : c["children"]) component(mesh, "MeshRenderer")["fields"]["materials"] = Json::array({"materials/stock/coal.json"});
    }
}

// The tag goes after the name, where the files keep it.
void tagCargo(Json& collider) {
  Json tagged = Json::object();
  for (auto& [k, v] : collider.items()) {
    if (k == "tag") continue;
    tagged[k] = v;
    if (k == "name") tagged["tag"] = "CargoCar";
  }
  collider = tagged;
}

void untagCargo(Json& root) {
  for (auto& c : root["children"])
    if (c.value("tag", "") == "CargoCar") c.erase("tag");
}

}  // namespace

std::string wagonIconOf(const std::string& templatePath) {
  return "textures/wagons/" + std::filesystem::path(templatePath).stem().string() + ".png";
}

bool freightStock(std::vector<TemplateFile>& files, std::string& error) {
  std::string current;
  try {
    Json unit;
    for (auto& f : files) {
      current = f.path;
      Json doc = Json::parse(f.text);
      Json& root = doc["objects"][0];
      if (f.path == "templates/locomotive.json") unit = dieselUnit(doc);
      if (f.path == "templates/hopper_wagon.json") emptyHopper(root);
      // Loading points fill what carries the tag: the open wagons, hopper and tender, not the
      // closed box and tank wagons built on the same frame.
      if (f.path == "templates/box_wagon.json" || f.path == "templates/tank_wagon.json") untagCargo(root);
      if (f.path == "templates/hopper_wagon.json" || f.path == "templates/tender.json") tagCargo(child(root, "Cargo collider"));
      setIcon(root, f.path);
      f.text = doc.dump(1) + "\n";
    }
    current = "templates/locomotive.json";
    if (unit.is_null()) throw Fault("is not among the stock");
    files.push_back({"templates/diesel_unit.json", unit.dump(1) + "\n"});
  } catch (const std::exception& e) {
    error = current + ": " + e.what();
    return false;
  }
  return true;
}

}  // namespace stock
