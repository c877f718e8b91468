#pragma once
// The wagon panel. Placeholder: keeps its train and counts rebuild requests; the panel itself
// (buttons, decoupling) comes with the in-game panels.
#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {
class TrainController_v3;
}

class UIWagonManager : public platform::Component {
 public:
  static platform::Ref<UIWagonManager> Instance;

  platform::Ref<Varnock::RailroadSystem::TrainController_v3> train;

  void onCreate() override { Instance.reset(this); }
  void DrawUIIcons() { ++drawUIIconsCalls; }

  int drawUIIconsCalls = 0;

  static void describe(platform::TypeBuilder<UIWagonManager>& t);
};
