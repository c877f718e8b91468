/*
 * Each frame eases the truck's local yaw towards that of _targetSteeringJoint, and leaves the
 * truck alone when no target is set.
 */
#include "train/TrainWheelsTruck.h"

namespace Varnock::RailroadSystem {

void TrainWheelsTruck::onFrame() {
  if (!_targetSteeringJoint) return;
  platform::Transform& self = transform();
  // currentRotationYVelocity carries the turning rate from frame to frame, so resetting it would
  // make the motion jerk. INFINITY leaves the turning speed uncapped.
  const float y = platform::math::smoothDampAngle(self.localEulerAngles().y,
                                                  _targetSteeringJoint->localEulerAngles().y,
                                                  currentRotationYVelocity, smoothTime, INFINITY,
                                                  platform::Time::deltaTime());
  // The rotation is rebuilt from yaw alone, so local pitch and roll become zero.
  self.setLocalRotation(platform::math::euler(0.0f, y, 0.0f));
}

void TrainWheelsTruck::describe(platform::TypeBuilder<TrainWheelsTruck>& t) {
  t.field("_targetSteeringJoint", &TrainWheelsTruck::_targetSteeringJoint)
      .field("smoothTime", &TrainWheelsTruck::smoothTime);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainWheelsTruck;
PLATFORM_REGISTER(TrainWheelsTruck);
