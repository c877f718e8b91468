/*
 * Joins three roles in one object: a spline follower that moves, a locomotive that takes commands,
 * and a vehicle with couplers, wheels and lights. The throttle and brake setters just store
 * values, which onFrame turns into speed on the next frame. Sound and particles are created in
 * onCreate and are absent before it. The wagon chain lives in the follower's linkedFollowers, so
 * there is no second list to keep in step.
 */
#pragma once
// A locomotive that runs on a route of splines without physics: the physics train's throttle, brake
// and ceiling law set the follower's speed; its wagons are the linked followers behind it.
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/fx/Animator.h"
#include "platform/fx/ParticleEmitter.h"
#include "platform/physics/Components.h"
#include "spline_trains/SplineFollower.h"
#include "train/ILocomotive.h"
#include "train/IRailwayVehicle.h"
#include "train/SpeedUnits.h"
#include "train/TrainAudio.h"
#include "train/TrainParticles.h"
#include "train/VehicleParts.h"

namespace Varnock::RailroadSystem {

// Forward declarations are enough here, as both types appear only behind pointers and Refs; the
// .cpp includes their headers.
class SplineBasedWagon;
class TrainWheel_v3;

class SplineBasedLocomotive : public Varnock::Splines::SplineFollower, public ILocomotive, public IRailwayVehicle {
 public:
  using Body = platform::physics::Rigidbody;
  using Sound = platform::Ref<platform::audio::AudioSource>;

  bool _enginesOn = false;
  // The ceiling asked for; the speed law gets _currentMaxSpeed, which is worked out from this each
  // frame.
  float _maxSpeed = 70;
  // Passed on to the follower's speedUnit in onCreate, so a value meant for the follower must be
  // set before that.
  SpeedUnits _speedUnit = SpeedUnits::kph;
  // Signed throttle: the automatic brake uses its size, and OnBackAndForward flips its sign.
  float _acceleration = 0;
  bool _automaticBrakes = true;
  // Rewritten each frame while the automatic or emergency brake is on, so a value set by hand
  // holds only with both off.
  float _brake = 0;
  bool _emergencyBrakes = false;
  float _accelerationRate = 5;
  float _brakingDecelerationRate = 5;
  float _inertiaDecelerationRate = 3;
  std::vector<platform::Ref<TrainWheel_v3>> _wheelsScripts;
  LightList _externalLights;
  LightList _internalLights;
  Sound _hornSFX, _bellSFX, _engineSFX, _wheelsSFX, _brakesSFX;
  float _idleEnginePitch = 0.7f;
  float _maxEnginePitch = 1.0f;
  float _minWheelsPitch = 0.6f;
  float _maxWheelsPitch = 1.5f;
  bool _enableSmoke = true;
  bool _enableBrakingSparks = true;
  float _minSmokeEmission = 2;
  float _maxSmokeEmission = 60;
  platform::Ref<platform::fx::ParticleEmitter> _smokeParticles;
  std::vector<platform::Ref<platform::fx::ParticleEmitter>> _brakingSparksParticles;
  // Its local z sets the spacing of the followers, and laying out the wagons needs it.
  platform::Ref<Body> _backJoint;
  platform::Ref<Body> _frontJoint;
  // Fired at the end of the route whether the train turns back, loops or stops.
  platform::EventList _onReachedEndOfRoute;
  bool _visualizeRouteOnEditor = false;
  platform::Ref<platform::fx::Animator> _bell;
  // Kept between frames because each new ceiling is worked out from the last one.
  float _currentMaxSpeed = 0;
  float _targetSpeed = 0;
  // The leading copy of the speed: onFrame overwrites the follower's speed from it, so code that
  // stops or turns the train has to change this one.
  float _currentSpeed = 0;
  // Null until onCreate, so its users test it first.
  std::unique_ptr<TrainAudio> _trainAudio;
  std::unique_ptr<TrainParticles> _trainParticles;
  platform::Ref<platform::Component> _doorController;  // the component behind ITrainDoorsController

  void onCreate() override;
  void onFrame() override;

  // ---- ILocomotive ----
  bool EnginesOn() const override { return _enginesOn; }
  void EnginesOn(bool v) override { _enginesOn = v; }
  float Acceleration() const override { return _acceleration; }
  void Acceleration(float v) override { _acceleration = v; }
  float AccelerationRate() const override { return _accelerationRate; }
  // The sign is dropped, so -5 is stored as 5.
  void AccelerationRate(float v) override { _accelerationRate = std::fabs(v); }
  float BrakingDecelerationRate() const override { return _brakingDecelerationRate; }
  void BrakingDecelerationRate(float v) override { _brakingDecelerationRate = v; }
  float InertiaDecelerationRate() const override { return _inertiaDecelerationRate; }
  void InertiaDecelerationRate(float v) override { _inertiaDecelerationRate = v; }
  bool AutomaticBrakes() const override { return _automaticBrakes; }
  void AutomaticBrakes(bool v) override { _automaticBrakes = v; }
  float Brake() const override { return _brake; }
  void Brake(float v) override { _brake = v; }
  bool EmergencyBrakes() const override { return _emergencyBrakes; }
  void EmergencyBrakes(bool v) override { _emergencyBrakes = v; }
  float MaxSpeed() const override { return _maxSpeed; }
  void MaxSpeed(float v) override { _maxSpeed = std::fabs(v); }
  SpeedUnits SpeedUnit() const override { return _speedUnit; }
  void SpeedUnit(SpeedUnits v) override { _speedUnit = v; }
  platform::audio::AudioSource* EngineSFX() const override { return _engineSFX.get(); }
  void EngineSFX(platform::audio::AudioSource* v) override { _engineSFX.reset(v); }
  platform::audio::AudioSource* HornSFX() const override { return _hornSFX.get(); }
  void HornSFX(platform::audio::AudioSource* v) override { _hornSFX.reset(v); }
  platform::audio::AudioSource* BellSFX() const override { return _bellSFX.get(); }
  void BellSFX(platform::audio::AudioSource* v) override { _bellSFX.reset(v); }
  platform::fx::ParticleEmitter* SmokeParticles() const override { return _smokeParticles.get(); }
  void SmokeParticles(platform::fx::ParticleEmitter* v) override { _smokeParticles.reset(v); }
  std::vector<platform::fx::ParticleEmitter*> BrakingSparksParticles() const override { return allPointers(_brakingSparksParticles); }
  void BrakingSparksParticles(const std::vector<platform::fx::ParticleEmitter*>& v) override { _brakingSparksParticles.assign(v.begin(), v.end()); }
  platform::fx::Animator* BellAnimator() const override { return _bell.get(); }
  void BellAnimator(platform::fx::Animator* v) override { _bell.reset(v); }
  // False until onCreate has made the sound set.
  bool BellOn() const override { return _trainAudio && _trainAudio->BellOn(); }
  // Metres per second with the sign of travel, like every other locomotive.
  float Speed_MPS() const override { return GetConvertedSpeedUnit(); }
  float Speed_KPH() const override;
  float Speed_MPH() const override;
  ITrainDoorsController* DoorsController() override;
  platform::SceneObject* GetSceneObject() const override { return &sceneObject(); }
  std::vector<platform::SceneObject*> ConnectedWagons() const override;
  void ToggleLights() override;
  void ToggleInternalLights() override;
  void Honk() override;
  void ToogleBell() override;
  void ToggleEngine() override { _enginesOn = !_enginesOn; }
  void ToggleEmergencyBrakes() override { _emergencyBrakes = !_emergencyBrakes; }
  void UpdateDoorController() override;
  void AddWagons(const std::vector<platform::SceneObject*>& newWagons) override;
  // Empties the chain without Disconnect, so the wagons' coupling sound and recoupling delay are
  // not started.
  void RemoveAllWagons() override { linkedFollowers.clear(); }
  void CalculateWagonsPositions() override;
  // The splines passed in are ignored; the layout starts from the locomotive's own route.
  void CalculateWagonsPositions(const std::vector<Varnock::Splines::Spline*>&) override { CalculateWagonsPositions(); }
  void AssignRoute(Route* newRoute, float t) override;

  // ---- IRailwayVehicle ----
  Body* JointAnchor() const override { return nullptr; }
  // Part of the interface with no use here: the getter gives null and the setter drops its value.
  void JointAnchor(Body*) override {}
  Body* FrontJoint() const override { return _frontJoint.get(); }
  void FrontJoint(Body* v) override { _frontJoint.reset(v); }
  Body* BackJoint() const override { return _backJoint.get(); }
  void BackJoint(Body* v) override { _backJoint.reset(v); }
  std::vector<TrainWheel_v3*> Wheels() const override;
  void Wheels(const std::vector<TrainWheel_v3*>& v) override;
  platform::audio::AudioSource* WheelsSFX() const override { return _wheelsSFX.get(); }
  void WheelsSFX(platform::audio::AudioSource* v) override { _wheelsSFX.reset(v); }
  platform::audio::AudioSource* BrakesSFX() const override { return _brakesSFX.get(); }
  void BrakesSFX(platform::audio::AudioSource* v) override { _brakesSFX.reset(v); }
  platform::audio::AudioSource* WagonConnectionSFX() const override { return nullptr; }
  void WagonConnectionSFX(platform::audio::AudioSource*) override {}
  Varnock::RailroadSystem::Sensors Sensors() const override { return {}; }
  // Sensors are handled the same way: the getter returns a default set and a given one is dropped.
  void Sensors(const Varnock::RailroadSystem::Sensors&) override {}
  LightList ExternalLights() const override { return _externalLights; }
  void ExternalLights(const LightList& v) override { _externalLights = v; }
  LightList InternalLights() const override { return _internalLights; }
  void InternalLights(const LightList& v) override { _internalLights = v; }
  Varnock::RailroadSystem::TrainType TrainType() const override { return Varnock::RailroadSystem::TrainType::SplineBased; }
  int LocalDirection() const override;
  float CouplersDistance() const override { return couplersDistance(sceneObject(), _frontJoint.get(), _backJoint.get()); }

  // ---- routes, wagons, ends ----
  void ChangeRoute(Route* newRoute);
  // A step of ChangeRoute; on its own it leaves the sampled points and spline indices as they
  // were.
  void ApplyRoute(Route* newRoute);
  void DecoupleWagon(int index);
  // Index 0 takes the wagons behind it along, so this frees the whole train.
  void DecoupleFirstWagon() { DecoupleWagon(0); }
  void DecoupleLastWagon();
  void RecalculateOffset();
  std::vector<SplineBasedWagon*> Wagons() const;

  // These three replace the follower's end-of-route hooks and do not call the base versions.
  void OnBackAndForward() override;
  void OnLoop() override;
  void OnStopAtTheEnd() override;

  static void describe(platform::TypeBuilder<SplineBasedLocomotive>& b);
};

}  // namespace Varnock::RailroadSystem
