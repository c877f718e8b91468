#pragma once
// A speed read-out in the locomotive's own unit, for the locomotive on the same object.
#include "platform/core/Core.h"
#include "platform/ui/Text.h"

namespace Varnock::RailroadSystem {

class ILocomotive;

class TrainSpeedMonitor : public platform::Component {
 public:
  platform::Ref<platform::ui::Text> outputText;
  ILocomotive* _locomotive = nullptr;  // a component of this same object
  float _kph = 0;
  float _mph = 0;

  void onCreate() override;
  void onFrame() override;

  static void describe(platform::TypeBuilder<TrainSpeedMonitor>& t);
};

}  // namespace Varnock::RailroadSystem
