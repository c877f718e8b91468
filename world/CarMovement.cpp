/*
 * Drives a car body round a closed loop at a set speed. SetUp stores the waypoint transforms and
 * flags, onStart copies their positions into pathPoints, and each physics step moves towards the
 * entry at currentWaypoint. Driving reads only the copied positions, so waypoints set or moved
 * after onStart do not change the route.
 */
#include "world/CarMovement.h"

using namespace platform;

namespace Quorlis::CityGenerator {

PLATFORM_REGISTER(CarMovement);

void CarMovement::SetUp(const std::vector<CarWayPoint*>& _carWayPoints, bool _sfx, bool _wheels) {
  waypoints.clear();
  for (CarWayPoint* w : _carWayPoints)
    if (w) waypoints.emplace_back(&w->transform());
  sfxEnabled = _sfx;
  wheelsEnabled = _wheels;
  placeAtFirstWaypoint();
}

void CarMovement::placeAtFirstWaypoint() {
  Transform* body = car.get();
  if (!body || waypoints.empty() || !waypoints.front()) return;
  body->setPosition(waypoints.front()->position());
}

void CarMovement::onStart() {
  if (audio::AudioSource* source = sfx.get()) {
    source->setEnabled(sfxEnabled);
    if (sfxEnabled && !clips.empty()) {
      source->setClip(clips[Random::range(0, static_cast<int>(clips.size()))]);
      // A new clip stops the source, so one meant to start by itself starts again here.
      if (source->playOnAwake()) source->play();
    }
  }
  // A missing car is only reported here; placing and driving both return early without one.
  if (!car) log::warning("CarMovement on " + sceneObject().path() + " has no car to drive");
  placeAtFirstWaypoint();
  pathPoints.clear();
  for (const auto& w : waypoints)
    if (Transform* t = w.get()) pathPoints.push_back(t->position());
  // Closes the loop: four waypoints give five points. Index 4 and index 0 are the same place, so
  // after the wrap the next step finds point 0 already reached and moves on to 1.
  if (!pathPoints.empty()) pathPoints.push_back(pathPoints.front());
}

void CarMovement::onPhysicsStep() { drive(Time::fixedDeltaTime()); }

void CarMovement::drive(float dt) {
  Transform* body = car.get();
  if (!body || pathPoints.empty()) return;
  const int n = static_cast<int>(pathPoints.size());
  // The index is a public field, so a value outside the path restarts the loop.
  if (currentWaypoint < 0 || currentWaypoint >= n) currentWaypoint = 0;
  const Vec3 target = pathPoints[currentWaypoint];
  const Vec3 from = body->position();
  Vec3 d = target - from;
  // Heading ignores height, so the car turns without pitching, while the move below still follows
  // the target's height.
  d.y = 0.0f;

  const Vec3 moved = math::moveTowards(from, target, speed * dt);
  // One pose change per step: the car's wheels and body parts are invalidated once.
  if (math::magnitude(d) > accuracy)
    body->setPositionAndRotation(moved, math::slerp(body->rotation(), math::lookRotation(d, math::kUp), rotationSpeed * dt));
  else
    body->setPosition(moved);
  // Tested on the position after the move, in all three axes.
  if (math::magnitude(target - moved) < accuracy) currentWaypoint = (currentWaypoint + 1) % n;

  if (wheelsEnabled) {
    // With the default speeds and a step of 0.02 s the angle is 10 * 10 * 0.02 = 2. Multiplying on
    // the right turns each wheel about its own forward axis.
    const Quat spin = math::angleAxis(speed * wheelSpeed * dt, math::kForward);
    for (const auto& w : wheels)
      if (Transform* wheel = w.get()) wheel->setLocalRotation(wheel->localRotation() * spin);
  }
}

void CarMovement::describe(TypeBuilder<CarMovement>& b) {
  b.field("waypoints", &CarMovement::waypoints)
      .field("accuracy", &CarMovement::accuracy)
      .field("speed", &CarMovement::speed)
      .field("rotationSpeed", &CarMovement::rotationSpeed)
      .field("currentWaypoint", &CarMovement::currentWaypoint)
      .field("pathPoints", &CarMovement::pathPoints)
      .field("car", &CarMovement::car)
      .field("clips", &CarMovement::clips)
      .field("sfx", &CarMovement::sfx)
      .field("wheelSpeed", &CarMovement::wheelSpeed)
      .field("wheels", &CarMovement::wheels)
      .field("sfxEnabled", &CarMovement::sfxEnabled)
      .field("wheelsEnabled", &CarMovement::wheelsEnabled);
}

}  // namespace Quorlis::CityGenerator
