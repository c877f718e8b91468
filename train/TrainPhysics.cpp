/*
 * Works out a vehicle's next speed from throttle, brake and rates, hands speed and brake to the
 * wheels, and lines wagons up behind a point. In the speed law, GetSpeedChangeRate gives a rate
 * and two forces, GetTargetSpeed uses them to move the speed by one step, and SoftAcceleration
 * settles the result; advance runs them in that order. Nothing is kept between calls, so the
 * caller holds the speed from step to step.
 */
#include "train/TrainPhysics.h"

#include <cmath>

#include "platform/core/Core.h"
#include "train/IRailwayVehicle.h"
#include "train/TrainWheel_v3.h"

namespace Varnock::RailroadSystem {

using platform::math::lerp;
using platform::math::moveTowards;

float TrainPhysics::CalculateCurrentMaxSpeed(float c, float m, float a, float b, float) {
  const float dt = platform::Time::deltaTime();
  // moveTowards stops at m, so a rise cannot overshoot and trigger the fall below. From 50 towards
  // 70 at rate 5, a step of 0.02 s gives 50.1.
  if (c < m) c = moveTowards(c, m, a * dt);
  if (c > m) return moveTowards(c, m, b * dt);
  return c;
}

float TrainPhysics::GetSpeedChangeRate(bool engineOn, float acceleration, float brake, float accelerationRate,
                                       float brakingDecelerationRate, float inertiaDecelerationRate,
                                       float& accelerationForce, float& brakingForce) {
  accelerationForce = std::fabs(acceleration * accelerationRate);
  brakingForce = std::fabs(brake * brakingDecelerationRate);
  // Throttle and brake work against each other: 0.8 and 0.5 at rates of 5 give 4 - 2.5 = 1.5. The
  // sign is lost here, so GetTargetSpeed compares the forces again to choose between speeding up
  // and stopping.
  if (acceleration != 0.0f && engineOn) return std::fabs(accelerationForce - brakingForce);
  // Light braking never slows less than coasting: 0.2 at rate 5 is 1, so an inertia rate of 3
  // wins.
  if (brake != 0.0f) return std::max(brakingForce, std::fabs(inertiaDecelerationRate));
  return std::fabs(inertiaDecelerationRate);
}

float TrainPhysics::GetTargetSpeed(bool engineOn, float v, float vmax, float a, float rate, float accelerationForce,
                                   float brakingForce) {
  const float dt = platform::Time::deltaTime();
  if (a == 0.0f || !engineOn || brakingForce > accelerationForce) return moveTowards(v, 0.0f, rate * dt);
  if (a > 0.0f) {
    const float r = moveTowards(v, lerp(0.0f, vmax, a), rate * dt);
    // If the ceiling has dropped below the current speed, this cuts to it at once: 25 with a vmax
    // of 20 gives 20.
    return std::min(r, vmax);
  }
  const float r = moveTowards(v, lerp(0.0f, -vmax, -a), rate * dt);
  return std::max(r, -vmax);
}

float TrainPhysics::SoftAcceleration(float v, float target, float rate) {
  // Only growth in size is ramped here. A slowdown returns the target as it is, since
  // GetTargetSpeed has already limited it to one step, apart from its cut to vmax.
  if (std::fabs(v) < std::fabs(target)) return moveTowards(v, target, rate * platform::Time::deltaTime());
  return target;
}

void TrainPhysics::advance(bool engineOn, float maxSpeed, float acceleration, float brake, float accelerationRate,
                           float brakingDecelerationRate, float inertiaDecelerationRate, float& currentSpeed,
                           float& targetSpeed) {
  float accelerationForce = 0, brakingForce = 0;
  // Must come first: it fills both forces that GetTargetSpeed reads.
  const float rate = GetSpeedChangeRate(engineOn, acceleration, brake, accelerationRate, brakingDecelerationRate,
                                        inertiaDecelerationRate, accelerationForce, brakingForce);
  targetSpeed = GetTargetSpeed(engineOn, currentSpeed, maxSpeed, acceleration, rate, accelerationForce, brakingForce);
  currentSpeed = SoftAcceleration(currentSpeed, targetSpeed, rate);
}

void TrainPhysics::SpeedControl_SplineBased(bool engineOn, float maxSpeed, float acceleration, float brake,
                                            float accelerationRate, float brakingDecelerationRate,
                                            float inertiaDecelerationRate, float currentSpeedIn,
                                            float& currentSpeedOut, float targetSpeedIn, float& targetSpeedOut) {
  currentSpeedOut = currentSpeedIn;
  targetSpeedOut = targetSpeedIn;
  advance(engineOn, maxSpeed, acceleration, brake, accelerationRate, brakingDecelerationRate,
          inertiaDecelerationRate, currentSpeedOut, targetSpeedOut);
}

void TrainPhysics::UpdateWheels(const std::vector<TrainWheel_v3*>& wheels, float brake, float speed,
                                float brakingDecelerationRate) {
  for (TrainWheel_v3* w : wheels) {
    if (!w) continue;
    w->Speed(speed);
    w->Brake(brake);
    w->BrakingDecelerationRate(brakingDecelerationRate);
  }
}

void TrainPhysics::UpdateWheels(const std::vector<TrainWheel_v3*>& wheels, float brake, float speed) {
  for (TrainWheel_v3* w : wheels) {
    if (!w) continue;
    w->Speed(speed);
    w->Brake(brake);
  }
}

namespace {
void placeWagons(const platform::Vec3& position, const platform::Quat& rotation,
                 const std::vector<IRailwayVehicle*>& wagons, float firstHalf) {
  float offset = 0;
  float previous = 0;
  for (size_t i = 0; i < wagons.size(); ++i) {
    IRailwayVehicle* w = wagons[i];
    if (!w || !w->GetSceneObject()) continue;
    platform::SceneObject* o = w->GetSceneObject();
    o->setActive(false);
    platform::Transform& t = o->transform();
    t.setPositionAndRotation(position, rotation);
    const float half = i == 0 ? firstHalf : previous * 0.5f;
    const float c = w->CouplersDistance();
    // Adds half the car ahead and half this one: a firstHalf of 6 and lengths of 10 and 12 give
    // -11, then -22.
    offset = offset - (half + c * 0.5f);
    t.setPosition(t.position() + t.forward() * offset);
    previous = c;
    // A wagon that was inactive beforehand ends up active too.
    o->setActive(true);
  }
}
}  // namespace

void TrainPhysics::CalculateWagonsPositions(platform::Transform* locomotive,
                                            const std::vector<IRailwayVehicle*>* wagons,
                                            platform::Transform* locomotiveRearCoupler) {
  if (!wagons) {
    platform::log::warning("Wagons list cannot be null");
    return;
  }
  if (!locomotiveRearCoupler) {
    platform::log::warning("Locomotive rear coupler cannot be null");
    return;
  }
  if (!locomotive) return;
  // Only the distance counts, so a rear coupler at local z -6 gives 6.
  placeWagons(locomotive->position(), locomotive->rotation(), *wagons,
              std::fabs(locomotiveRearCoupler->localPosition().z));
}

void TrainPhysics::CalculateWagonsPositions(const platform::Vec3& position, const platform::Quat& rotation,
                                            const std::vector<IRailwayVehicle*>* wagons) {
  if (!wagons) {
    platform::log::warning("Wagons list cannot be null");
    return;
  }
  // Here the point itself is the coupling: a first wagon of length 10 is placed 5 behind it.
  placeWagons(position, rotation, *wagons, 0.0f);
}

}  // namespace Varnock::RailroadSystem
