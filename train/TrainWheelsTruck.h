#pragma once
// A bogie that swivels smoothly about its vertical axis to follow a steering point's heading.
#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {

class TrainWheelsTruck : public platform::Component {
 public:
  platform::Ref<platform::Transform> _targetSteeringJoint;
  platform::Ref<platform::Transform> _transform;
  float smoothTime = 1;
  float currentRotationYVelocity = 0;

  void onCreate() override { _transform.reset(&transform()); }
  void onFrame() override;

  static void describe(platform::TypeBuilder<TrainWheelsTruck>& t);
};

}  // namespace Varnock::RailroadSystem
