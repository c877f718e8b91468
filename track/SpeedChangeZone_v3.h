#pragma once
// A trigger volume that sets the maximum speed of any locomotive entering it.
#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {

class SpeedChangeZone_v3 : public platform::Component {
 public:
  float _targetSpeed = 65;  // in the locomotive's own speed unit

  float TargetSpeed() const { return _targetSpeed; }
  void TargetSpeed(float v) { _targetSpeed = v < 0 ? -v : v; }

  void onTriggerEnter(const platform::TriggerContact& contact) override;

  static void describe(platform::TypeBuilder<SpeedChangeZone_v3>& b) {
    b.field("_targetSpeed", &SpeedChangeZone_v3::_targetSpeed);
  }
};

}  // namespace Varnock::RailroadSystem
