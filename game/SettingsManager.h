#pragma once
// The graphics settings panel: levels that each pick an engine quality preset and a render
// distance, stored under "QualityLevel" and "RenderDistance".
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "platform/ui/Text.h"

struct GQLevel {
  std::string description;
  platform::Ref<platform::SceneObject> objUI_selected;
  int renderDistance = 500;

  static void describe(platform::TypeBuilder<GQLevel>& t);
};

class SettingsManager : public platform::Component {
 public:
  platform::Ref<platform::ui::Text> txtGQDescription;
  std::vector<GQLevel> levels;

  void onStart() override;
  void SelectGQLevel(int _level);

  static void describe(platform::TypeBuilder<SettingsManager>& t);
};
