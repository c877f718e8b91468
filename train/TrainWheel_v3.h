#pragma once
// A wheel: a physical wheel body slowed by the brakes, or a visual wheel turned to match the speed.
#include "platform/core/Core.h"
#include "platform/physics/Components.h"

namespace Varnock::RailroadSystem {

class TrainWheel_v3 : public platform::Component {
 public:
  static constexpr float _radDegressConversion = 57.2958f;

  bool visualWheels = false;
  float radius = 0.5f;
  float _speed = 0;
  float _brake = 0;
  float _brakingDecelerationRate = 2;
  platform::Ref<platform::physics::Rigidbody> _rigidbody;
  platform::Ref<platform::Transform> _transform;
  float _angularSpeed = 0;

  float Speed() const { return _speed; }
  void Speed(float v) { _speed = v; }
  float Brake() const { return _brake; }
  void Brake(float v) { _brake = v; }
  float BrakingDecelerationRate() const { return _brakingDecelerationRate; }
  void BrakingDecelerationRate(float v) { _brakingDecelerationRate = v; }

  void onCreate() override;
  void onPhysicsStep() override;
  void onFrame() override;

  static void describe(platform::TypeBuilder<TrainWheel_v3>& t);
};

}  // namespace Varnock::RailroadSystem
