#pragma once
// Rail contact of one side of a vehicle. It detects nothing: both answers are always true.
#include <cstdint>

#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {

// What a rail sensor's ray last hit.
struct RailSensorHit {
  platform::Vec3 point{0.0f};
  platform::Vec3 normal{0.0f};
  float distance = 0;
};

class RailSensor : public platform::Component {
 public:
  bool OnRails() const { return true; }
  bool Grounded() const { return true; }

  bool _onRails = false;
  bool _grounded = false;
  RailSensorHit _hit;
  std::int32_t _lastObjId = 0;
  std::int32_t _currentObjId = 0;

  static void describe(platform::TypeBuilder<RailSensor>& t);
};

// The left and right rail sensors of a vehicle.
struct Sensors {
  platform::Ref<RailSensor> leftSensor;
  platform::Ref<RailSensor> rightSensor;

  static void describe(platform::TypeBuilder<Sensors>& t) {
    t.field("leftSensor", &Sensors::leftSensor).field("rightSensor", &Sensors::rightSensor);
  }
};

}  // namespace Varnock::RailroadSystem
