#pragma once
// Graphics quality presets: what each level changes, and the current level.
#include <string>
#include <vector>

namespace platform::render {

struct QualityPreset {
  std::string name;
  int shadowResolution = 1024;  // texels on a side of the sun's shadow map; 0 turns shadows off
  float shadowDistance = 60.0f; // how far from the camera shadows are drawn
  int msaa = 1;                 // samples per pixel (1, 2, 4)
  float lodBias = 1.0f;         // > 1 keeps detailed levels longer
  int pixelLights = 4;          // point and spot lights per camera
  int shadowCascades = 2;       // 2: a finer map for the near part of the view, 1: one map for all
};

class QualitySettings {
 public:
  // The presets by index: "Very Low", "Low", "Medium", "High", "Very High", "Ultra" unless
  // replaced.
  static const std::vector<QualityPreset>& presets();
  static void setPresets(std::vector<QualityPreset> presets);
  static std::vector<std::string> names();
  static int level();
  // An index outside the list is ignored with a warning. Expensive changes (shadow map size,
  // MSAA buffers) are applied on the next frame either way; the flag is kept for callers.
  static void setLevel(int index, bool applyExpensiveChanges = true);
  static const QualityPreset& current();

  // Reads presets from a content file, a JSON array of
  //   {"name": "Low", "shadowResolution": 512, "shadowDistance": 40, "msaa": 1, "lodBias": 0.6,
  //    "pixelLights": 1, "shadowCascades": 1}
  // (every key but "name" optional). False, with the file and the fault in `error`, leaves the
  // presets as they were. The render system reads "settings/quality.json" when there is one.
  static bool loadPresets(const std::string& path, std::string& error);
};

}  // namespace platform::render
