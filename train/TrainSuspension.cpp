/*
 * Each physics step reads the body's angular velocity, scales it per body axis and writes it
 * straight back. A factor is the share kept per step, not per second: 1 leaves an axis alone and 0
 * stops it, so the defaults soften pitch, keep yaw and cancel roll.
 */
#include "train/TrainSuspension.h"

namespace Varnock::RailroadSystem {

platform::Vec3 TrainSuspension::Damp(const platform::Vec3& w, const platform::Quat& rotation,
                                     const platform::Vec3& factors) {
  // The engine reports angular velocity in world axes; pitch, yaw and roll are the body's own.
  const platform::Vec3 local = glm::inverse(rotation) * w;
  // With factors (0.8, 1, 0) a local rate of (1, 2, 3) becomes (0.8, 2, 0), which is then turned
  // back to world axes for setAngularVelocity.
  return rotation * (local * factors);
}

void TrainSuspension::onCreate() {
  _rigidbody.reset(getComponent<platform::physics::Rigidbody>());
}

void TrainSuspension::onPhysicsStep() {
  if (!_rigidbody) return;
  _angularVelocity = Damp(_rigidbody->angularVelocity(), transform().rotation(),
                          {_xAngularDamp, _yAngularDamp, _zAngularDamp});
  _rigidbody->setAngularVelocity(_angularVelocity);
}

void TrainSuspension::describe(platform::TypeBuilder<TrainSuspension>& t) {
  t.field("_xAngularDamp", &TrainSuspension::_xAngularDamp)
      .field("_yAngularDamp", &TrainSuspension::_yAngularDamp)
      .field("_zAngularDamp", &TrainSuspension::_zAngularDamp);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainSuspension;
PLATFORM_REGISTER(TrainSuspension);
