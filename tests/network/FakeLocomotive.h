/*
 * Stands in for a train in network tests, without physics, sound or wagons. Code under test calls
 * it through the ILocomotive or IRailwayVehicle interface; a few calls change public fields, and
 * the test reads those fields afterwards or sets them beforehand. The remaining setters and
 * actions do nothing, and their getters return fixed values. contactWith wraps a scene object in a
 * trigger contact, so a test can call a trigger handler directly instead of stepping physics.
 */
#pragma once
// A locomotive that only records what zones, switches and routes do to it.
#include <vector>

#include "platform/core/Core.h"
#include "track/Route.h"
#include "train/ILocomotive.h"
#include "train/IRailwayVehicle.h"

namespace nettest {

using namespace Varnock::RailroadSystem;

// Being a Component as well as both interfaces, it can be attached to a scene object and found
// there by code that looks for either interface.
class FakeLocomotive : public platform::Component, public ILocomotive, public IRailwayVehicle {
 public:
  // The type is written with its full name because this class has a method called TrainType, which
  // hides the type inside the class; Sensors below is the same. Set kind to make the fake pass for
  // another sort of train.
  Varnock::RailroadSystem::TrainType kind = Varnock::RailroadSystem::TrainType::PhysicsBased;
  float acceleration = 0, maxSpeed = 70, brake = 0;
  bool bell = false;
  // Counters rather than flags, so a test can tell one call from several.
  int honks = 0, bellToggles = 0;
  Route* route = nullptr;
  // Starts at -1, so a test can tell an assigned 0 from no assignment at all.
  float routeT = -1;
  int routeCalls = 0;

  // The engine counts as running whatever is passed to the setter, so code that checks it first
  // carries on.
  bool EnginesOn() const override { return true; }
  void EnginesOn(bool) override {}
  float Acceleration() const override { return acceleration; }
  // Stored as given, with no clamping, so a test sees the exact value that the caller sent.
  void Acceleration(float v) override { acceleration = v; }
  float AccelerationRate() const override { return 1; }
  void AccelerationRate(float) override {}
  float BrakingDecelerationRate() const override { return 1; }
  void BrakingDecelerationRate(float) override {}
  float InertiaDecelerationRate() const override { return 1; }
  void InertiaDecelerationRate(float) override {}
  bool AutomaticBrakes() const override { return false; }
  void AutomaticBrakes(bool) override {}
  float Brake() const override { return brake; }
  void Brake(float v) override { brake = v; }
  bool EmergencyBrakes() const override { return false; }
  void EmergencyBrakes(bool) override {}
  // Reads 70 until something sets it. The setter has an upper limit only: 350 is kept as 300,
  // while zero and negative values are stored unchanged.
  float MaxSpeed() const override { return maxSpeed; }
  // The real locomotive applies its own limits; this one keeps speeds up to 300.
  void MaxSpeed(float v) override { maxSpeed = v > 300 ? 300 : v; }
  SpeedUnits SpeedUnit() const override { return SpeedUnits::kph; }
  void SpeedUnit(SpeedUnits) override {}
  // The sound, particle and animator getters return null or an empty list, so code that uses this
  // fake must cope with a train that has none.
  platform::audio::AudioSource* EngineSFX() const override { return nullptr; }
  void EngineSFX(platform::audio::AudioSource*) override {}
  platform::audio::AudioSource* HornSFX() const override { return nullptr; }
  void HornSFX(platform::audio::AudioSource*) override {}
  platform::audio::AudioSource* BellSFX() const override { return nullptr; }
  void BellSFX(platform::audio::AudioSource*) override {}
  platform::fx::ParticleEmitter* SmokeParticles() const override { return nullptr; }
  void SmokeParticles(platform::fx::ParticleEmitter*) override {}
  std::vector<platform::fx::ParticleEmitter*> BrakingSparksParticles() const override { return {}; }
  void BrakingSparksParticles(const std::vector<platform::fx::ParticleEmitter*>&) override {}
  platform::fx::Animator* BellAnimator() const override { return nullptr; }
  void BellAnimator(platform::fx::Animator*) override {}
  bool BellOn() const override { return bell; }
  // The speed is zero in all three units and does not follow acceleration or maxSpeed. A test that
  // needs a moving train cannot use this class as it is.
  float Speed_MPS() const override { return 0; }
  float Speed_KPH() const override { return 0; }
  float Speed_MPH() const override { return 0; }
  ITrainDoorsController* DoorsController() override { return nullptr; }
  // Returns the object this component sits on, so the fake has to be added to a scene object
  // before this is called.
  platform::SceneObject* GetSceneObject() const override { return &sceneObject(); }
  std::vector<platform::SceneObject*> ConnectedWagons() const override { return {}; }
  void ToggleLights() override {}
  void ToggleInternalLights() override {}
  void Honk() override { ++honks; }
  // Flips the state and counts the call: from the initial false, three calls leave bell true and
  // bellToggles at 3.
  void ToogleBell() override { bell = !bell, ++bellToggles; }
  void ToggleEngine() override {}
  void ToggleEmergencyBrakes() override {}
  void UpdateDoorController() override {}
  void AddWagons(const std::vector<platform::SceneObject*>&) override {}
  void RemoveAllWagons() override {}
  void CalculateWagonsPositions() override {}
  void CalculateWagonsPositions(const std::vector<Varnock::Splines::Spline*>&) override {}
  // Keeps only the latest route and position, but counts each call, so assigning the same route
  // twice still shows as 2. The route is not owned, and null is stored like any other value.
  void AssignRoute(Route* r, float t) override { route = r, routeT = t, ++routeCalls; }

  platform::physics::Rigidbody* JointAnchor() const override { return nullptr; }
  void JointAnchor(platform::physics::Rigidbody*) override {}
  platform::physics::Rigidbody* FrontJoint() const override { return nullptr; }
  void FrontJoint(platform::physics::Rigidbody*) override {}
  platform::physics::Rigidbody* BackJoint() const override { return nullptr; }
  void BackJoint(platform::physics::Rigidbody*) override {}
  // No wheels, joints or couplers are reported, so nothing that walks along a train through these
  // getters gets past this vehicle.
  std::vector<TrainWheel_v3*> Wheels() const override { return {}; }
  void Wheels(const std::vector<TrainWheel_v3*>&) override {}
  platform::audio::AudioSource* WheelsSFX() const override { return nullptr; }
  void WheelsSFX(platform::audio::AudioSource*) override {}
  platform::audio::AudioSource* BrakesSFX() const override { return nullptr; }
  void BrakesSFX(platform::audio::AudioSource*) override {}
  platform::audio::AudioSource* WagonConnectionSFX() const override { return nullptr; }
  void WagonConnectionSFX(platform::audio::AudioSource*) override {}
  Varnock::RailroadSystem::Sensors Sensors() const override { return {}; }
  void Sensors(const Varnock::RailroadSystem::Sensors&) override {}
  LightList ExternalLights() const override { return {}; }
  void ExternalLights(const LightList&) override {}
  LightList InternalLights() const override { return {}; }
  void InternalLights(const LightList&) override {}
  Varnock::RailroadSystem::TrainType TrainType() const override { return kind; }
  // Fixed at 1, so the vehicle reports the same direction whatever its acceleration is.
  int LocalDirection() const override { return 1; }
  float CouplersDistance() const override { return 0; }
};

// A trigger contact from an object, as the physics layer reports it.
inline platform::TriggerContact contactWith(platform::SceneObject* o) {
  // Only the other object is filled in; the remaining fields keep their defaults, so handlers
  // tested this way should depend on other alone.
  platform::TriggerContact c;
  c.other = o;
  return c;
}

}  // namespace nettest
