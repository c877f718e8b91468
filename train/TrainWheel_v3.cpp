/*
 * Runs a wheel in one of two modes chosen by visualWheels: braking its rigid body on physics
 * steps, or turning its transform on frames. Both work from _speed and _brake as last set from
 * outside, and each callback returns early in the other mode.
 */
#include "train/TrainWheel_v3.h"

#include "train/GeneralSettings.h"
#include "train/TrainPhysics.h"

namespace Varnock::RailroadSystem {

void TrainWheel_v3::onCreate() {
  _transform.reset(&transform());
  _rigidbody.reset(getComponent<platform::physics::Rigidbody>());
  if (!visualWheels && _rigidbody) {
    _rigidbody->setMaxAngularVelocity(GeneralSettings::WheelsMaxAngularVelocity);
    _rigidbody->setAngularDrag(GeneralSettings::IdleDrag);
  }
}

void TrainWheel_v3::onPhysicsStep() {
  if (visualWheels) return;
  if (_rigidbody) TrainPhysics::ApplyBrakes_PhysicsBasedWheels(*_rigidbody, _brake, _brakingDecelerationRate, 0.0f);
}

void TrainWheel_v3::onFrame() {
  if (!visualWheels) return;
  const float dt = platform::Time::deltaTime();
  // Speed over radius gives radians per second, then degrees for this frame: 10 at radius 0.5 is
  // 20 rad/s, about 22.9 degrees over 0.02 s. The radius test avoids dividing by zero.
  _angularSpeed = radius != 0.0f ? (_speed / radius) * _radDegressConversion * dt : _speed;
  transform().rotate(platform::math::kRight, _angularSpeed, platform::Space::Self);
}

void TrainWheel_v3::describe(platform::TypeBuilder<TrainWheel_v3>& t) {
  t.field("visualWheels", &TrainWheel_v3::visualWheels)
      .field("radius", &TrainWheel_v3::radius)
      .field("_brakingDecelerationRate", &TrainWheel_v3::_brakingDecelerationRate);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainWheel_v3;
PLATFORM_REGISTER(TrainWheel_v3);
