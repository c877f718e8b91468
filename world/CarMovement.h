#pragma once
// A traffic car driving round a closed loop of waypoints, with engine sound and spinning wheels.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "world/CarWayPoint.h"

namespace Quorlis::CityGenerator {

class CarMovement : public platform::Component {
 public:
  std::vector<platform::Ref<platform::Transform>> waypoints;
  float accuracy = 0.1f;
  float speed = 10.0f;
  float rotationSpeed = 5.0f;
  int currentWaypoint = 0;
  std::vector<platform::Vec3> pathPoints;
  platform::Ref<platform::Transform> car;
  std::vector<std::shared_ptr<platform::audio::AudioClip>> clips;
  platform::Ref<platform::audio::AudioSource> sfx;
  float wheelSpeed = 10.0f;
  std::vector<platform::Ref<platform::Transform>> wheels;
  bool sfxEnabled = false;
  bool wheelsEnabled = false;

  // Called by the town layout: the loop from the markers in order, the two flags, car at the start.
  void SetUp(const std::vector<CarWayPoint*>& _carWayPoints, bool _sfx, bool _wheels);

  void onStart() override;
  void onPhysicsStep() override;
  // One step of driving over `dt` seconds (the physics step calls it with the step time).
  void drive(float dt);

  static void describe(platform::TypeBuilder<CarMovement>& b);

 private:
  void placeAtFirstWaypoint();
};

}  // namespace Quorlis::CityGenerator
