#pragma once
// The speed law and the arithmetic the locomotive, the wagons and the wheels share. Stateless.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "train/GeneralSettings.h"

namespace platform {
class Transform;
}

namespace Varnock::RailroadSystem {

class TrainWheel_v3;
class IRailwayVehicle;

// A vehicle's speed-control state, carried from step to step by the vehicle itself.
struct SpeedControlState {
  platform::Vec3 targetVelocity{0.0f};  // m/s
  float currentSpeed = 0;               // signed, m/s, positive along the vehicle's forward axis
  float targetSpeed = 0;                // signed, m/s
};

class TrainPhysics {
 public:
  // The ceiling rises towards maxSpeed at the acceleration rate and falls towards it at the
  // braking rate (both per second of the current step).
  static float CalculateCurrentMaxSpeed(float currentMaxSpeed, float maxSpeed, float accelerationRate,
                                        float brakingDecelerationRate, float inertiaDecelerationRate);

  static float GetSpeedChangeRate(bool engineOn, float acceleration, float brake, float accelerationRate,
                                  float brakingDecelerationRate, float inertiaDecelerationRate,
                                  float& accelerationForce, float& brakingForce);
  static float GetTargetSpeed(bool engineOn, float currentSpeed, float maxSpeed, float acceleration,
                              float speedChangeRate, float accelerationForce, float brakingForce);
  static float SoftAcceleration(float currentSpeed, float targetSpeed, float speedChangeRate);

  // Writes forward axis × the new current speed into the body's velocity, unless not grounded.
  // Body is the engine's rigid body (or anything with velocity()/setVelocity() and transform()).
  template <class Body>
  static void SpeedControl_PhysicsBased(Body& rigidbody, bool engineOn, bool isGrounded, float maxSpeed,
                                        float acceleration, float brake, float accelerationRate,
                                        float brakingDecelerationRate, float inertiaDecelerationRate,
                                        const SpeedControlState& in, SpeedControlState& out);

  static void SpeedControl_SplineBased(bool engineOn, float maxSpeed, float acceleration, float brake,
                                       float accelerationRate, float brakingDecelerationRate,
                                       float inertiaDecelerationRate, float currentSpeedIn, float& currentSpeedOut,
                                       float targetSpeedIn, float& targetSpeedOut);

  // While braked the body's velocity is moved towards zero; otherwise its angular drag goes back to idle.
  template <class Body>
  static float ApplyBrakes_PhysicsBasedWheels(Body& rigidbody, float brake, float brakingDecelerationRate,
                                              float targetSpeed);

  static void UpdateWheels(const std::vector<TrainWheel_v3*>& wheels, float brake, float speed,
                           float brakingDecelerationRate);
  static void UpdateWheels(const std::vector<TrainWheel_v3*>& wheels, float brake, float speed);

  template <class Joint, class Body> static void ConnectTrainCar(Joint& newTrainCar, Body* frontCarCoupler) {
    newTrainCar.setConnectedBody(frontCarCoupler);
  }
  template <class Joint> static void DisconnectTrainCar(Joint& trainCar) { trainCar.setConnectedBody(nullptr); }

  // Lines the wagons up behind the locomotive, couplers meeting, first wagon at the rear coupler.
  static void CalculateWagonsPositions(platform::Transform* locomotive, const std::vector<IRailwayVehicle*>* wagons,
                                       platform::Transform* locomotiveRearCoupler);
  static void CalculateWagonsPositions(const platform::Vec3& position, const platform::Quat& rotation,
                                       const std::vector<IRailwayVehicle*>* wagons);

 private:
  // The steps shared by both speed controls: rate, target, soft acceleration.
  static void advance(bool engineOn, float maxSpeed, float acceleration, float brake, float accelerationRate,
                      float brakingDecelerationRate, float inertiaDecelerationRate, float& currentSpeed,
                      float& targetSpeed);
};

template <class Body>
void TrainPhysics::SpeedControl_PhysicsBased(Body& rigidbody, bool engineOn, bool isGrounded, float maxSpeed,
                                             float acceleration, float brake, float accelerationRate,
                                             float brakingDecelerationRate, float inertiaDecelerationRate,
                                             const SpeedControlState& in, SpeedControlState& out) {
  out = in;
  if (!isGrounded) return;
  advance(engineOn, maxSpeed, acceleration, brake, accelerationRate, brakingDecelerationRate,
          inertiaDecelerationRate, out.currentSpeed, out.targetSpeed);
  if (out.currentSpeed == 0.0f)
    out.targetVelocity = platform::Vec3(0.0f);
  else
    out.targetVelocity = platform::math::normalized(rigidbody.transform().forward()) * out.currentSpeed;
  rigidbody.setVelocity(out.targetVelocity);
}

template <class Body>
float TrainPhysics::ApplyBrakes_PhysicsBasedWheels(Body& rigidbody, float brake, float brakingDecelerationRate,
                                                   float targetSpeed) {
  if (brake > 0.0f) {
    rigidbody.setVelocity(platform::math::moveTowards(rigidbody.velocity(), platform::Vec3(0.0f),
                                                      brake * brakingDecelerationRate * platform::Time::deltaTime()));
    return 0.0f;
  }
  rigidbody.setAngularDrag(GeneralSettings::IdleDrag);
  return targetSpeed;
}

}  // namespace Varnock::RailroadSystem
