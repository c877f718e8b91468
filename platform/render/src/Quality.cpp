/*
 * Keeps the process-wide list of quality presets and the index of the chosen one. Presets start
 * from a built-in table and can be replaced by code or from a JSON file; both ways end in
 * setPresets. The list is never empty and the index always lies inside it, which lets current()
 * index without a check.
 */
#include "platform/render/Quality.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"

namespace platform::render {

namespace {
struct State {
  std::vector<QualityPreset> presets = {
      {"Very Low", 0, 0.0f, 1, 0.4f, 0, 1},
      {"Low", 512, 40.0f, 1, 0.6f, 1, 1},
      {"Medium", 1024, 60.0f, 1, 1.0f, 2, 2},
      {"High", 2048, 90.0f, 2, 1.5f, 4, 2},
      {"Very High", 2048, 150.0f, 4, 2.0f, 6, 2},
      // Two cascades of 4096 would take 128 MB of a phone's memory; 2048 takes 32 MB.
      {"Ultra", 2048, 200.0f, 4, 2.0f, 8, 2},
  };
  // Counts from zero, so the start is "Medium".
  int level = 2;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

const std::vector<QualityPreset>& QualitySettings::presets() { return state().presets; }

void QualitySettings::setPresets(std::vector<QualityPreset> p) {
  if (p.empty()) {
    log::warning("quality presets: an empty list is ignored");
    return;
  }
  // Replacing the list invalidates references handed out earlier by presets() and current(), so
  // callers should not hold them across this call.
  state().presets = std::move(p);
  // A shorter list pulls the index back to its last entry: level 4 with three new presets becomes
  // 2.
  if (state().level >= static_cast<int>(state().presets.size())) state().level = static_cast<int>(state().presets.size()) - 1;
}

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> n;
  for (auto& p : state().presets) n.push_back(p.name);
  return n;
}

int QualitySettings::level() { return state().level; }

void QualitySettings::setLevel(int index, bool) {
  // A bad index changes nothing, which keeps the rule current() relies on.
  if (index < 0 || index >= static_cast<int>(state().presets.size())) {
    log::warning("quality level " + std::to_string(index) + " does not exist (" +
                 std::to_string(state().presets.size()) + " presets)");
    return;
  }
  state().level = index;
}

const QualityPreset& QualitySettings::current() { return state().presets[state().level]; }

bool QualitySettings::loadPresets(const std::string& path, std::string& error) {
  nlohmann::json j;
  if (!readJsonFile(AssetDatabase::get().resolve(path), j, error)) return false;
  if (!j.is_array() || j.empty()) {
    error = path + ": quality presets are a non-empty JSON array";
    return false;
  }
  std::vector<QualityPreset> out;
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& e = j[i];
    auto fail = [&](const std::string& what) {
      error = path + ": preset " + std::to_string(i) + ": " + what;
      return false;
    };
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) return fail("needs a \"name\"");
    // Keys the entry leaves out keep the defaults of QualityPreset.
    QualityPreset p;
    p.name = e["name"].get<std::string>();
    for (auto& [key, v] : e.items()) {
      if (key == "name") continue;
      if (!v.is_number()) return fail("\"" + key + "\" must be a number");
      // Numbers out of range are pulled in rather than refused: msaa 0 becomes 1 and pixelLights
      // 20 becomes 8. Fractions given for whole-number settings are cut off.
      if (key == "shadowResolution") p.shadowResolution = std::clamp(v.get<int>(), 0, 8192);
      else if (key == "shadowDistance") p.shadowDistance = std::max(v.get<float>(), 0.0f);
      else if (key == "msaa") p.msaa = std::clamp(v.get<int>(), 1, 16);
      else if (key == "lodBias") p.lodBias = std::max(v.get<float>(), 0.01f);
      else if (key == "pixelLights") p.pixelLights = std::clamp(v.get<int>(), 0, 8);
      else if (key == "shadowCascades") p.shadowCascades = std::clamp(v.get<int>(), 1, 2);
      else return fail("unknown key \"" + key + "\"");
    }
    out.push_back(p);
  }
  // Reached only when every entry has parsed, so a bad file leaves the former presets in use.
  setPresets(std::move(out));
  return true;
}

}  // namespace platform::render
