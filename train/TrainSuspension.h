#pragma once
// Damps a body's pitch, yaw and roll rates every physics step, in the body's own axes.
#include "platform/core/Core.h"
#include "platform/physics/Components.h"

namespace Varnock::RailroadSystem {

class TrainSuspension : public platform::Component {
 public:
  platform::Ref<platform::physics::Rigidbody> _rigidbody;
  platform::Vec3 _angularVelocity{0.0f};
  float _xAngularDamp = 0.8f;
  float _yAngularDamp = 1.0f;
  float _zAngularDamp = 0.0f;

  // Scales a rate given in world axes about the axes of a body turned by `rotation`.
  static platform::Vec3 Damp(const platform::Vec3& worldAngularVelocity, const platform::Quat& rotation,
                             const platform::Vec3& factors);

  void onCreate() override;
  void onPhysicsStep() override;

  static void describe(platform::TypeBuilder<TrainSuspension>& t);
};

}  // namespace Varnock::RailroadSystem
