#pragma once
// The wagon panel: one button per coupled wagon (picture, number), the wagon count, and
// decoupling from a tapped wagon back while the train stands.
#include <vector>

#include "platform/core/Core.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Varnock::RailroadSystem {
class TrainController_v3;
}

class UIWagonManager : public platform::Component {
 public:
  static platform::Ref<UIWagonManager> Instance;

  platform::Ref<Varnock::RailroadSystem::TrainController_v3> train;
  platform::Ref<platform::ui::RectTransform> uiParent;
  platform::Template uiTemplate;
  platform::Ref<platform::ui::Text> txtWagonNymbers;
  std::vector<platform::Ref<platform::SceneObject>> uiButtons;

  void onCreate() override { Instance.reset(this); }
  // Warns when a rebuild found no train and none arrived by the end of that frame (a locomotive
  // asks for a rebuild when it is created, just before the driver panel hands it over).
  void afterFrame() override;
  // Rebuilds the buttons from the train's wagon list.
  void DrawUIIcons();
  // Decouples wagon `_wagon` and all behind it, only while the train stands (below 1 km/h).
  void DecoupleWagon(int _wagon);

  int drawUIIconsCalls = 0;  // rebuilds so far, for tests and the benchmark

  static void describe(platform::TypeBuilder<UIWagonManager>& t);

 private:
  bool drawnWithoutTrain_ = false;
  bool warnedNoTrain_ = false;
};
