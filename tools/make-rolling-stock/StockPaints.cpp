/*
 * Rewrites template files held as text so that vehicles matching the sheet table end up with
 * exactly one LocomotiveDetails on their first object. addPaints parses each file, drops the
 * component if it is already there, then collects the painted shell's renderer ids and builds a
 * new component from them and the matching sheet. Power, weight and speed are read from the
 * template's own TrainController_v3, so this step has to follow the one that sets them. Files are
 * changed in memory only.
 */
#include "StockPaints.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace stock {

namespace {

using Json = nlohmann::ordered_json;

// The renderer ids of the painted shell's levels ("LOD0 paint" … under "Body").
std::vector<int> paintRenderers(const Json& root) {
  std::vector<int> ids;
  if (!root.contains("children")) return ids;
  for (const Json& c : root["children"]) {
    if (c.value("name", "") != "Body" || !c.contains("children")) continue;
    for (const Json& part : c["children"]) {
      const std::string n = part.value("name", "");
      // The length test comes first because size() - 6 would wrap round on a shorter name. "LOD0
      // paint" passes, "LOD0 detail" does not.
      if (n.size() < 6 || n.compare(n.size() - 6, 6, " paint") != 0 || !part.contains("components")) continue;
      for (const Json& comp : part["components"])
        if (comp.value("type", "") == "MeshRenderer" && comp.contains("id")) ids.push_back(comp["id"].get<int>());
    }
  }
  return ids;
}

// Rounds to a whole number: 1700 kW gives 1700 × 1.341 = 2279.7, shown as "2280".
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// A null controller leaves out all the l_ fields, while locoID, renderers and paints are still
// written.
Json details(const LocomotiveSheet& s, const std::vector<int>& renderers, const Json* controller) {
  Json paints = Json::array();
  for (const PaintScheme& p : s.paints)
    paints.push_back(Json{{"name", p.name}, {"material", "materials/stock/" + p.material + ".json"}, {"meshes", Json::array()}});
  Json refs = Json::array();
  for (int id : renderers) refs.push_back(Json{{"ref", id}});
  Json f = {{"locoID", s.locoID}};
  if (controller) {
    // The sheet says what the simulation runs: power (kW), weight and the level top speed.
    const double kw = controller->value("trainPower", 0.0);
    f["l_model"] = s.model;
    f["l_outputHP"] = number(kw * 1.341) + " hp";
    f["l_outputKW"] = number(kw) + " kW";
    f["l_weight"] = number(controller->value("trainWeight", 0.0)) + " t";
    f["l_fuelTankCapacity"] = s.fuelTank;
    f["l_buildYear"] = s.buildYear;
    f["l_topSpeed"] = number(controller->value("maxSpeed", 0.0)) + " km/h";
  }
  f["allRenderes"] = refs;
  f["meshFilters"] = Json::array();
  f["paints"] = paints;
  return Json{{"type", "LocomotiveDetails"}, {"fields", f}};
}

// The pointer leads into root's components, so use it before that array is changed; null when
// there is no such controller.
const Json* controllerOf(const Json& root) {
  for (const Json& c : root["components"])
    if (c.value("type", "") == "TrainController_v3" && c.contains("fields")) return &c["fields"];
  return nullptr;
}

}  // namespace

const std::vector<LocomotiveSheet>& locomotiveSheets() {
  static const std::vector<LocomotiveSheet> sheets = {
      {"templates/locomotive.json", "diesel", "DH 17 diesel", "4 500 l", "1978",
       {{"Crimson", "diesel_crimson"}, {"Blue", "diesel_blue"}, {"Yellow", "diesel_yellow"}}},
      {"templates/electric_locomotive.json", "electric", "EL 16 electric", "none, overhead line", "1986",
       {{"Green", "electric_green"}, {"Red", "electric_red"}, {"Silver", "electric_silver"}}},
      {"templates/steam_locomotive.json", "steam", "ST 95 steam with tender", "7 t coal, 28 m³ water", "1936",
       {{"Black", "steam_black"}, {"Green", "steam_green"}, {"Maroon", "steam_maroon"}}},
  };
  return sheets;
}

bool addPaints(std::vector<TemplateFile>& files, std::string& error) {
  for (TemplateFile& file : files) {
    const LocomotiveSheet* sheet = nullptr;
    bool carrier = false;
    for (const LocomotiveSheet& s : locomotiveSheets()) {
      // The tender matches no sheet's own file, but its carrier entry leads to the steam sheet and
      // sets carrier.
      if (file.path == s.file) sheet = &s;
      for (const PaintCarrier& c : kPaintCarriers)
        if (file.path == c.file && s.locoID == c.locoID) sheet = &s, carrier = true;
    }
    Json doc = Json::parse(file.text);
    Json& root = doc["objects"][0];
    // A template built on a painted one (or read back from an earlier run) carries paints already.
    Json kept = Json::array();
    bool had = false;
    for (Json& c : root["components"]) {
      if (c.value("type", "") != "LocomotiveDetails") kept.push_back(c);
      else had = true;
    }
    // Leaves unrelated files byte for byte as they were. A file without a sheet that inherited the
    // component goes on, and is written back without it.
    if (!sheet && !had) continue;
    root["components"] = std::move(kept);
    if (sheet) {
      const std::vector<int> renderers = paintRenderers(root);
      if (renderers.empty()) {
        // This file's text is still untouched here, but files earlier in the list have already
        // been rewritten.
        error = file.path + ": no painted shell (Body/LODn paint) to put the paints on";
        return false;
      }
      // The argument is complete before push_back can move the array, so the controller pointer
      // holds long enough.
      root["components"].push_back(details(*sheet, renderers, carrier ? nullptr : controllerOf(root)));
    }
    file.text = doc.dump(1) + "\n";
  }
  return true;
}

}  // namespace stock
