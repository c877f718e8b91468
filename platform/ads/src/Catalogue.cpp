/*
 * Reads the ad units from a JSON file into the units map, checking each entry and stopping at the
 * first bad one with a message that names it. A file that cannot be read or lacks a "units" list
 * leaves the map as it was.
 */
#include "Catalogue.h"

#include <fstream>

#include "platform/core/Asset.h"
#include "platform/core/Content.h"

namespace platform::ads {

bool Catalogue::load(std::string& error) {
  const std::string file = "ads/catalogue.json";
  std::ifstream in(AssetDatabase::get().resolve(file));
  if (!in) {
    error = file + ": cannot be read";
    return false;
  }
  // The false turns exceptions off: a syntax error gives a discarded value, tested below.
  json doc = json::parse(in, nullptr, false);
  // is_object() must come before the lookup, which throws on other kinds of value such as a list.
  // A missing "units" reads as null and so fails is_array().
  if (doc.is_discarded() || !doc.is_object() || !doc["units"].is_array()) {
    error = file + ": not a catalogue ({\"units\": [...]})";
    return false;
  }
  units.clear();
  int i = 0;
  for (const json& u : doc["units"]) {
    const std::string where = file + ": units[" + std::to_string(i++) + "]";
    if (!u.is_object() || !u.contains("id") || !u["id"].is_string() || !u.contains("format") ||
        !u["format"].is_string()) {
      error = where + ": needs a string \"id\" and \"format\"";
      return false;
    }
    Unit unit;
    unit.format = u["format"].get<std::string>();
    unit.test = u.value("test", false);
    if (u.contains("creatives")) {
      if (!u["creatives"].is_array()) {
        error = where + ".creatives: not a list";
        return false;
      }
      for (const json& c : u["creatives"]) {
        if (!c.is_object()) {
          error = where + ".creatives: an entry is not an object";
          return false;
        }
        unit.creatives.push_back({c.value("title", std::string()), c.value("text", std::string()),
                                  c.value("image", std::string())});
      }
    }
    // A test unit may come without creatives, since its overlay shows fixed text.
    if (unit.creatives.empty() && !unit.test) {
      error = where + ": a house unit needs at least one creative";
      return false;
    }
    // An id that appears twice keeps its last entry.
    units[u["id"].get<std::string>()] = std::move(unit);
  }
  return true;
}

}  // namespace platform::ads
