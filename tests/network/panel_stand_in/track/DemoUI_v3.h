#pragma once
// Stand-in for the driver panel in the track-network tests, with only what zones and the map view
// call: it records the speed limit and the forbidden direction. The real panel replaces it.
#include "platform/core/Core.h"
#include "train/TrainController_v3.h"

class DemoUI_v3 : public platform::Component {
 public:
  static DemoUI_v3* instance;
  platform::Ref<Varnock::RailroadSystem::TrainController_v3> train;
  int disalloedDirection = 0;
  int speedLimit = 0;
  float maxSpeedSliderMax = 0;
  float directionValue = 1;  // the reverser slider's value
  int speedLimitCalls = 0;

  void onCreate() override { instance = this; }
  void SetSpeedLimit(int limit, int realLimit) {
    speedLimit = limit;
    maxSpeedSliderMax = static_cast<float>(realLimit);
    ++speedLimitCalls;
  }
  void SetDisallowedDirection() { disalloedDirection = static_cast<int>(directionValue); }
  void FreeDisallowedDirection() { disalloedDirection = 0; }
};
