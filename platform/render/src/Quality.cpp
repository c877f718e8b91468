#include "platform/render/Quality.h"

#include "platform/core/Log.h"

namespace platform::render {

namespace {
struct State {
  std::vector<QualityPreset> presets = {
      {"Very Low", 0, 0.0f, 1, 0.4f, 0},
      {"Low", 512, 40.0f, 1, 0.6f, 1},
      {"Medium", 1024, 60.0f, 1, 1.0f, 2},
      {"High", 2048, 90.0f, 2, 1.5f, 4},
      {"Very High", 2048, 150.0f, 4, 2.0f, 6},
      {"Ultra", 4096, 200.0f, 4, 2.0f, 8},
  };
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
  state().presets = std::move(p);
  if (state().level >= static_cast<int>(state().presets.size())) state().level = static_cast<int>(state().presets.size()) - 1;
}

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> n;
  for (auto& p : state().presets) n.push_back(p.name);
  return n;
}

int QualitySettings::level() { return state().level; }

void QualitySettings::setLevel(int index, bool) {
  if (index < 0 || index >= static_cast<int>(state().presets.size())) {
    log::warning("quality level " + std::to_string(index) + " does not exist (" +
                 std::to_string(state().presets.size()) + " presets)");
    return;
  }
  state().level = index;
}

const QualityPreset& QualitySettings::current() { return state().presets[state().level]; }

}  // namespace platform::render
