#pragma once
// Keyboard driving of the locomotive on the same object, from a shared key map; while enabled it
// takes over from the driver panel.
#include <memory>
#include <vector>

#include "platform/core/Core.h"
#include "track/TrainInputSettings.h"

namespace Varnock::RailroadSystem {

class ILocomotive;
class IRailwayVehicle;
class TrainDoorsController;

class TrainPlayerInput : public platform::Component {
 public:
  bool enablePlayerInput = false;
  std::shared_ptr<TrainInputSettings> inputSettings;
  std::vector<platform::EventList> customEvents;
  // Components of this same object, so they live exactly as long as this one.
  ILocomotive* _locomotive = nullptr;
  IRailwayVehicle* _railwayVehicle = nullptr;
  platform::Ref<TrainDoorsController> _doorController;

  void onCreate() override;
  void onFrame() override;

  static void describe(platform::TypeBuilder<TrainPlayerInput>& t);
};

}  // namespace Varnock::RailroadSystem
