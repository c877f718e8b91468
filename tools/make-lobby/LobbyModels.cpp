/*
 * Cuts a vehicle template down to what can be seen of it and fetches the matching locomotive
 * details. Both entry points read the template's first object afresh and shift its ids by the
 * caller's offset. The details step also needs the finished copy, because it keeps just the
 * renderer references whose ids are found there, so the copy comes first and both calls must get
 * the same template and offset.
 */
#include "LobbyModels.h"

#include <set>

#include "ContentIds.h"
#include "platform/core/Content.h"

namespace lobbygen {

using platform::json;

namespace {

// What the model needs to look right: meshes, and the rods' linkages (they face the crank pins).
const std::set<std::string> kKept = {"MeshFilter", "MeshRenderer", "SteamLocoTransLookAt", "SteamLocoTransKeepY"};

bool farLevel(const std::string& name) {
  for (const char* lod : {"LOD1", "LOD2"})
    if (name.find(lod) != std::string::npos) return true;
  return false;
}

// Keeps an object when it shows something, holds something that does, or is referred to.
bool strip(json& o) {
  // Refusing here drops the whole subtree, even children that would have passed on their own.
  if (o.value("layer", 0) == 12 || farLevel(o.value("name", ""))) return false;
  json comps = json::array();
  for (auto& c : o.value("components", json::array()))
    if (kKept.count(c.value("type", "")) && c.value("enabled", true)) {
      if (c.value("type", "") == "MeshRenderer" && c.contains("fields")) c["fields"]["shadowCastingMode"] = 1;
      comps.push_back(c);
    }
  json kids = json::array();
  for (auto& k : o.value("children", json::array()))
    if (strip(k)) kids.push_back(k);
  // Children are stripped first, so a bare parent survives if one child did. An id alone is
  // enough, since a reference elsewhere may point to it.
  const bool keep = !comps.empty() || !kids.empty() || o.contains("id");
  // Rebuilt from nothing, so keys not copied here, such as the layer, are lost.
  json out = {{"name", o.value("name", "")}};
  for (const char* k : {"id", "position", "rotation", "scale"})
    if (o.contains(k)) out[k] = o[k];
  if (!comps.empty()) out["components"] = comps;
  if (!kids.empty()) out["children"] = kids;
  o = std::move(out);
  return keep;
}

void collectIds(const json& o, std::set<int>& ids) {
  if (o.is_object()) {
    if (o.contains("id") && o["id"].is_number_integer()) ids.insert(o["id"].get<int>());
    for (auto& [k, v] : o.items()) collectIds(v, ids);
  } else if (o.is_array()) {
    for (auto& v : o) collectIds(v, ids);
  }
}

bool readRoot(const std::string& contentDir, const std::string& file, json& root, std::string& error) {
  json doc;
  if (!platform::readJsonFile(contentDir + "/" + file, doc, error)) return false;
  if (!doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].empty())
    return error = file + ": no objects", false;
  root = doc["objects"][0];
  return true;
}

}  // namespace

bool visualCopy(const std::string& contentDir, const std::string& templateFile, int idOffset, json& out, std::string& error) {
  json root;
  if (!readRoot(contentDir, templateFile, root, error)) return false;
  // The template's own placement goes, but its scale stays.
  root.erase("position");
  root.erase("rotation");
  strip(root);
  json doc = {{"objects", json::array({root})}};
  tools::renumberIds(doc, idOffset);
  out = doc["objects"][0];
  return true;
}

bool detailsOf(const std::string& contentDir, const std::string& templateFile, int idOffset, const json& copy, json& fields,
               std::string& error) {
  json root;
  if (!readRoot(contentDir, templateFile, root, error)) return false;
  for (auto& c : root.value("components", json::array()))
    if (c.value("type", "") == "LocomotiveDetails") {
      // Renumbering takes a whole document, so the component is wrapped in a dummy object.
      json doc = {{"objects", json::array({{{"name", "x"}, {"components", json::array({c})}}})}};
      tools::renumberIds(doc, idOffset);
      fields = doc["objects"][0]["components"][0]["fields"];
      // The copy's ids are already shifted, so this comparison must follow the renumbering: with
      // offset 1000, reference 7 is looked up as 1007.
      std::set<int> kept;
      collectIds(copy, kept);
      json renderers = json::array();
      for (auto& r : fields["allRenderes"])
        if (kept.count(r["ref"].get<int>())) renderers.push_back(r);
      fields["allRenderes"] = renderers;
      return true;
    }
  error = templateFile + ": the template has no LocomotiveDetails (run make-rolling-stock)";
  return false;
}

}  // namespace lobbygen
