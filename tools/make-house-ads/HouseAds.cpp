/*
 * Turns the game's content documents into ad entries, then turns those entries into the
 * catalogue's text. The collecting step walks the task list first and the free build scene second,
 * so services come before locomotives, and each entry carries the number the game is later started
 * with. The catalogue step joins these entries with the unit ids of the ad settings. A failing
 * step returns false with a message, and entries added before the failure stay in the output
 * vector.
 */
#include "HouseAds.h"

#include <cstdio>
#include <fstream>

namespace house_ads {
namespace {

bool readJson(const std::filesystem::path& file, platform::json& out, std::string& error) {
  std::ifstream in(file);
  if (!in) return error = file.string() + ": cannot be read", false;
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // line turns into an error message.
  out = platform::json::parse(in, nullptr, false);
  if (out.is_discarded()) return error = file.string() + ": not JSON", false;
  return true;
}

// The fields of the first component of `type` in a template or scene document, or null.
const platform::json* componentFields(const platform::json& objects, const std::string& type) {
  // Depth first: an object's own components are tried before its children, and a component without
  // "fields" is passed over. The result points into `objects`, so it is good only while that
  // document lives and is not changed.
  if (!objects.is_array()) return nullptr;
  for (const auto& o : objects) {
    if (!o.is_object()) continue;
    if (o.contains("components") && o["components"].is_array())
      for (const auto& c : o["components"])
        if (c.is_object() && c.value("type", "") == type && c.contains("fields")) return &c["fields"];
    if (o.contains("children"))
      if (const auto* f = componentFields(o["children"], type)) return f;
  }
  return nullptr;
}

// A null `fields`, an absent key and a value that is not text all give an empty string, so callers
// can pass componentFields' result straight in.
std::string str(const platform::json* fields, const char* key) {
  if (!fields || !fields->contains(key) || !(*fields)[key].is_string()) return {};
  return (*fields)[key].get<std::string>();
}

}  // namespace

// Keeps the first sentence with its full stop: "Haul coal. Then return." finds ". " at 9 and keeps
// 10 bytes. `limit` must be at least 3, the room the dots take.
std::string shorten(const std::string& text, size_t limit) {
  std::string first = text.substr(0, text.find(". ") == std::string::npos ? text.size() : text.find(". ") + 1);
  if (first.size() <= limit) return first;
  // Searching back from limit - 3 leaves room for the dots: with 90, the cut is at byte 87 or
  // earlier.
  size_t cut = first.rfind(' ', limit - 3);
  if (cut == std::string::npos || cut == 0) {
    // With no usable space the cut lands on a byte count, so it steps back over UTF-8 continuation
    // bytes to a character's start. A split character would make the catalogue's dump throw.
    cut = limit - 3;
    while (cut > 0 && (static_cast<unsigned char>(first[cut]) & 0xC0) == 0x80) --cut;
  }
  return first.substr(0, cut) + "...";
}

bool collect(const std::filesystem::path& content, std::vector<Entry>& out, std::string& error) {
  platform::json list;
  if (!readJson(content / "data/task_list.json", list, error)) return false;
  const auto& tasks = list["fields"]["tasks"];
  if (!tasks.is_array()) return error = "data/task_list.json: no \"tasks\" list", false;
  for (size_t i = 0; i < tasks.size(); ++i) {
    if (!tasks[i].is_string()) return error = "data/task_list.json: tasks[" + std::to_string(i) + "] is not a path", false;
    platform::json t;
    if (!readJson(content / tasks[i].get<std::string>(), t, error)) return false;
    const platform::json* task = componentFields(t["objects"], "Task");
    if (!task) return error = tasks[i].get<std::string>() + ": no Task", false;
    char name[32];
    std::snprintf(name, sizeof name, "ads/images/service_%02zu.jpg", i);
    out.push_back({str(task, "t_title"), shorten(str(task, "t_description"), 90), name, "SERVICE", static_cast<int>(i)});
  }
  // Free build's locomotives, in the order the lobby numbers them.
  platform::json game;
  if (!readJson(content / "scenes/game.json", game, error)) return false;
  const platform::json* spawner = componentFields(game["objects"], "TrainBuildSpawner");
  if (!spawner || !(*spawner)["locomotives"].is_array()) return error = "scenes/game.json: no TrainBuildSpawner locomotives", false;
  const auto& locos = (*spawner)["locomotives"];
  for (size_t k = 0; k < locos.size(); ++k) {
    // A skipped slot still uses up its number: with text in slots 0 and 2 only, the pictures are
    // loco_00 and loco_02, matching the spawner's own indices.
    if (!locos[k].is_string()) continue;
    platform::json t;
    if (!readJson(content / locos[k].get<std::string>(), t, error)) return false;
    std::string model = str(componentFields(t["objects"], "LocomotiveDetails"), "l_model");
    // Without an l_model text the first object's name becomes the title.
    if (model.empty() && t["objects"].is_array() && !t["objects"].empty()) model = t["objects"][0].value("name", "");
    char name[32];
    std::snprintf(name, sizeof name, "ads/images/loco_%02zu.jpg", k);
    out.push_back({model, "Drive it in free build: your train, your paint.", name, "FREEBUILD", static_cast<int>(k)});
  }
  return true;
}

bool catalogue(const std::filesystem::path& content, const std::vector<Entry>& entries, std::string& bytes,
               std::string& error) {
  platform::json settings;
  if (!readJson(content / "settings/ads.json", settings, error)) return false;
  const auto& f = settings["fields"];
  auto unit = [&](const char* key) { return f.contains(key) && f[key].is_string() ? f[key].get<std::string>() : ""; };
  platform::json creatives = platform::json::array();
  for (const Entry& e : entries) creatives.push_back({{"title", e.title}, {"text", e.text}, {"image", e.image}});
  platform::json units = platform::json::array();
  auto add = [&](const std::string& id, const char* format, bool test) {
    // An id that is absent from the settings arrives here empty and its unit is left out.
    if (id.empty()) return;
    platform::json u{{"id", id}, {"format", format}};
    if (test) u["test"] = true;
    else u["creatives"] = creatives;
    units.push_back(u);
  };
  add(unit("Test_BannerID"), "banner", true);
  add(unit("Test_InterstitialID"), "interstitial", true);
  add(unit("Test_RewardedID"), "rewarded", true);
  add(unit("Test_NativeID"), "native", true);
  add(unit("Real_BannerID"), "banner", false);
  add(unit("Real_InterstitialID"), "interstitial", false);
  // Checked before `bytes` is assigned, so the caller's string is untouched on failure.
  if (creatives.empty()) return error = "no service or locomotive to advertise", false;
  bytes = platform::json{{"units", units}}.dump(1) + "\n";
  return true;
}

}  // namespace house_ads
