/*
 * Keeps the locomotive's state in public fields and shows it through two interfaces, one for
 * driving and making up a train, the other for what it shares with other rail vehicles. Inline
 * accessors mostly read or write a field directly, so a value set between physics steps is there
 * for the next read. The ceiling and the rates are converted to m/s on each call, so there is
 * nothing to refresh after a change. Coupled wagons sit in an ordered list, while sound and
 * particles belong to helper objects owned here, which can still be null.
 */
#pragma once
// The locomotive of the physically simulated train: slope, power and weight give its acceleration
// and ceiling; every physics step it writes its body's velocity from the driver's controls, and it
// owns, stops and decouples its wagons.
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/fx/Animator.h"
#include "platform/fx/ParticleEmitter.h"
#include "platform/physics/Components.h"
#include "train/ILocomotive.h"
#include "train/IRailwayVehicle.h"
#include "train/SpeedUnits.h"
#include "train/TrainAudio.h"
#include "train/TrainParticles.h"
#include "train/TrainPhysics.h"
#include "train/VehicleParts.h"

namespace Varnock::RailroadSystem {

class Wagon_v3;
class TrainWheel_v3;
class ITrainDoorsController;

class TrainController_v3 : public platform::Component, public ILocomotive, public IRailwayVehicle {
 public:
  using Body = platform::physics::Rigidbody;
  using Sound = platform::Ref<platform::audio::AudioSource>;

  // ---- state and content, in declaration order ----
  platform::Ref<Body> _rigidbody;
  platform::Ref<platform::Transform> _transform;
  // Passed as false to SpeedControl_PhysicsBased, this makes it copy the speed state through
  // unchanged and leave the body's velocity alone.
  bool _isGrounded = false;
  bool _onRails = false;
  float _speed_MPS = 0;
  float _speed_KPH = 0;
  float _speed_MPH = 0;
  // Moving ceiling, separate from the maxSpeed setting. It starts at 0, and
  // CalculateCurrentMaxSpeed shifts such a value towards the setting by rate times step, so a new
  // limit is not reached at once.
  float _currentMaxSpeed = 0;
  float _targetSpeed = 0;
  // The speed law starts each step from the previous current speed. With _targetSpeed and
  // _targetVelocity this matches the members of SpeedControlState, and overwriting it moves the
  // point from which the next ramp starts.
  float _currentSpeed = 0;
  platform::Vec3 _targetVelocity{0.0f};
  platform::Vec3 _localVelocity{0.0f};
  std::unique_ptr<TrainAudio> _trainAudio;
  bool canAirBrake = true;
  // Set once a stop's air release has started; cleared when the train moves off again.
  bool _airReleasedThisStop = false;
  static constexpr float kAirReleaseRearmKph = 1.0f;
  std::unique_ptr<TrainParticles> _trainParticles;
  platform::Ref<platform::Component> _doorController;  // the component behind ITrainDoorsController
  bool enginesOn = false;
  float maxSpeed = 70;
  SpeedUnits speedUnit = SpeedUnits::kph;
  // In TrainPhysics::GetTargetSpeed the sign picks the direction and the size the share of the
  // ceiling: 0.5 aims at half of it forwards, -0.5 at half of it backwards. Both setters store the
  // value without clamping.
  float acceleration = 0;
  bool automaticBrakes = true;
  // TrainPhysics multiplies this by the braking rate to get the braking force: 0.5 with a rate of
  // 5 gives 2.5. Brake sparks need more than 0.5.
  float brake = 0;
  bool emergencyBrakes = false;
  float accelerationRate = 5;
  float brakingDecelerationRate = 5;
  // Rate of coasting down with the throttle at zero or the engines off, and the least rate a light
  // brake can give.
  float inertiaDecelerationRate = 3;
  std::vector<platform::Ref<TrainWheel_v3>> wheelsScripts;
  // The full qualification is needed: inside this class the plain name Sensors means the accessor
  // functions, not the type. TrainType further down is written out for the same reason.
  Varnock::RailroadSystem::Sensors sensors;
  // Order matters: index 0 is the wagon that DecoupleFirstWagon detaches.
  std::vector<platform::Ref<Wagon_v3>> wagons;
  LightList externalLights;
  LightList internalLights;
  Sound hornSFX;
  Sound bellSFX;
  Sound engineSFX;
  Sound wheelsBachgroundSFX;
  Sound wheelsSFX;
  Sound brakesSFX;
  Sound airReleaseSFX;
  float idleEnginePitch = 0.7f;
  float maxEnginePitch = 1.0f;
  float minWheelsPitch = 0.6f;
  float maxWheelsPitch = 1.5f;
  bool enableSmoke = true;
  bool enableBrakingSparks = true;
  float minSmokeEmission = 2;
  float maxSmokeEmission = 60;
  platform::Ref<platform::fx::ParticleEmitter> smokeParticles;
  // TrainParticles takes its VFX by value, so changing this list, the smoke emitter or the
  // emission limits here does not by itself alter an instance already built.
  std::vector<platform::Ref<platform::fx::ParticleEmitter>> brakingSparksParticles;
  platform::Ref<Body> frontJoint;
  platform::Ref<Body> backJoint;
  platform::Ref<platform::fx::Animator> bell;
  platform::FloatCurve HPT;
  platform::Ref<platform::Transform> bogie_front;
  platform::Ref<platform::Transform> bogie_back;
  bool isPlayer = false;
  platform::Ref<TrainController_v3> masterLocomotive;
  float SpeedLast15S = 0;
  // A separate field from SpeedLast15S, differing only in the case of the last letter, so a mix-up
  // compiles without complaint.
  float SpeedLast15s = 0;
  float trainTotalWeight = 0;
  float trainTotalPower = 0;
  float trainWeight = 0;
  float trainPower = 0;
  float trainSlope = 0;
  std::vector<platform::Ref<platform::Transform>> locomotiveFans;
  float locomotiveFansSpeed = 1;
  float locomotiveFansDelay = 0;
  float currentRotation = 0;
  float velocity = 0;

  // ---- call points ----
  void onCreate() override;
  void onEnable() override;
  void onPhysicsStep() override;

  // ---- derived properties ----
  bool IsGrounded() const { return _isGrounded; }
  void IsGrounded(bool v) { _isGrounded = v; }
  bool OnRails() const { return _onRails; }
  float PhysicalAccelerationRate() const;
  bool IsConectedToLoconotive() const { return bool(masterLocomotive); }
  // Converts the moving ceiling, not the setting, so right after MaxSpeed(70) it can still give
  // less than 70 would.
  float MaxSpeed_MPS() const { return toMps(_currentMaxSpeed); }
  float AccelerationRate_MPS() const { return toMps(accelerationRate); }
  float BrakingDecelerationRate_MPS() const { return toMps(brakingDecelerationRate); }
  float InertiaDecelerationRate_MPS() const { return toMps(inertiaDecelerationRate); }
  std::vector<Wagon_v3*> WagonsScripts() const;
  void WagonsScripts(const std::vector<Wagon_v3*>& value);

  // ---- ILocomotive ----
  bool EnginesOn() const override { return enginesOn; }
  void EnginesOn(bool v) override { enginesOn = v; }
  float Acceleration() const override { return acceleration; }
  void Acceleration(float v) override { acceleration = v; }
  float AccelerationRate() const override { return accelerationRate; }
  void AccelerationRate(float v) override;
  float BrakingDecelerationRate() const override { return brakingDecelerationRate; }
  void BrakingDecelerationRate(float v) override;
  float InertiaDecelerationRate() const override { return inertiaDecelerationRate; }
  void InertiaDecelerationRate(float v) override;
  bool AutomaticBrakes() const override { return automaticBrakes; }
  void AutomaticBrakes(bool v) override { automaticBrakes = v; }
  float Brake() const override { return brake; }
  void Brake(float v) override { brake = v; }
  bool EmergencyBrakes() const override { return emergencyBrakes; }
  void EmergencyBrakes(bool v) override { emergencyBrakes = v; }
  float MaxSpeed() const override { return maxSpeed; }
  // Goes through EnforceSpeedLimit; writing the maxSpeed field directly skips that.
  // _currentMaxSpeed is not touched here.
  void MaxSpeed(float v) override { maxSpeed = EnforceSpeedLimit(v); }
  SpeedUnits SpeedUnit() const override { return speedUnit; }
  // Changes the unit only: the stored numbers are not rescaled, so a maxSpeed of 70 stays 70 after
  // a switch.
  void SpeedUnit(SpeedUnits v) override { speedUnit = v; }
  platform::audio::AudioSource* EngineSFX() const override { return engineSFX.get(); }
  void EngineSFX(platform::audio::AudioSource* v) override { engineSFX.reset(v); }
  platform::audio::AudioSource* HornSFX() const override { return hornSFX.get(); }
  void HornSFX(platform::audio::AudioSource* v) override { hornSFX.reset(v); }
  platform::audio::AudioSource* BellSFX() const override { return bellSFX.get(); }
  void BellSFX(platform::audio::AudioSource* v) override { bellSFX.reset(v); }
  platform::fx::ParticleEmitter* SmokeParticles() const override { return smokeParticles.get(); }
  void SmokeParticles(platform::fx::ParticleEmitter* v) override { smokeParticles.reset(v); }
  std::vector<platform::fx::ParticleEmitter*> BrakingSparksParticles() const override { return allPointers(brakingSparksParticles); }
  void BrakingSparksParticles(const std::vector<platform::fx::ParticleEmitter*>& v) override { brakingSparksParticles.assign(v.begin(), v.end()); }
  platform::fx::Animator* BellAnimator() const override { return bell.get(); }
  void BellAnimator(platform::fx::Animator* v) override { bell.reset(v); }
  bool BellOn() const override { return _trainAudio && _trainAudio->BellOn(); }
  float Speed_MPS() const override { return _speed_MPS; }
  float Speed_KPH() const override { return _speed_KPH; }
  float Speed_MPH() const override { return _speed_MPH; }
  ITrainDoorsController* DoorsController() override;
  // The wagon placement in TrainPhysics reaches this through IRailwayVehicle, although it is
  // grouped with ILocomotive here.
  platform::SceneObject* GetSceneObject() const override { return &sceneObject(); }
  std::vector<platform::SceneObject*> ConnectedWagons() const override;
  void ToggleLights() override;
  void ToggleInternalLights() override;
  void Honk() override;
  void ToogleBell() override;
  void ToggleEngine() override { enginesOn = !enginesOn; }
  void ToggleEmergencyBrakes() override { emergencyBrakes = !emergencyBrakes; }
  void UpdateDoorController() override;
  void AddWagons(const std::vector<platform::SceneObject*>& newWagons) override;
  // Empties the list without going through DecoupleWagon, so nothing done there happens on this
  // path.
  void RemoveAllWagons() override { wagons.clear(); }
  void CalculateWagonsPositions() override;
  void CalculateWagonsPositions(const std::vector<Varnock::Splines::Spline*>& targetRails) override;
  void AssignRoute(Route* newRoute, float t) override;

  // ---- IRailwayVehicle ----
  Body* JointAnchor() const override { return nullptr; }
  void JointAnchor(Body*) override {}
  Body* FrontJoint() const override { return frontJoint.get(); }
  void FrontJoint(Body* v) override;
  Body* BackJoint() const override { return backJoint.get(); }
  void BackJoint(Body* v) override;
  std::vector<TrainWheel_v3*> Wheels() const override;
  void Wheels(const std::vector<TrainWheel_v3*>& v) override;
  platform::audio::AudioSource* WheelsSFX() const override { return wheelsSFX.get(); }
  void WheelsSFX(platform::audio::AudioSource* v) override { wheelsSFX.reset(v); }
  platform::audio::AudioSource* BrakesSFX() const override { return brakesSFX.get(); }
  void BrakesSFX(platform::audio::AudioSource* v) override { brakesSFX.reset(v); }
  // Same contract as JointAnchor: reads give null and writes are ignored, so the caller must test
  // the result.
  platform::audio::AudioSource* WagonConnectionSFX() const override { return nullptr; }
  void WagonConnectionSFX(platform::audio::AudioSource*) override {}
  Varnock::RailroadSystem::Sensors Sensors() const override { return sensors; }
  void Sensors(const Varnock::RailroadSystem::Sensors& v) override { sensors = v; }
  LightList ExternalLights() const override { return externalLights; }
  void ExternalLights(const LightList& v) override { externalLights = v; }
  LightList InternalLights() const override { return internalLights; }
  void InternalLights(const LightList& v) override { internalLights = v; }
  Varnock::RailroadSystem::TrainType TrainType() const override { return Varnock::RailroadSystem::TrainType::PhysicsBased; }
  int LocalDirection() const override;
  float CouplersDistance() const override { return couplersDistance(sceneObject(), frontJoint.get(), backJoint.get()); }

  // ---- operations ----
  float EnforceSpeedLimit(float speedLimit) const;
  void SetAcceleration(float v) { acceleration = v; }
  void SetBrakes(float v) { brake = v; }
  void SetHorsePower(int value);
  void DecoupleWagon(int index);
  void DecoupleLastWagon();
  void DecoupleFirstWagon() { DecoupleWagon(0); }
  void SetVolacityToZero();
  void ConnectToLocomotive(TrainController_v3* _train, bool playSFX);
  void CalculateTrainWeight();
  void CalculateAccelerationRate(float _weight, float _hp, float _slope);
  void UpdateLocomotiveFans();
  platform::Routine PlayAirBrakeSFX();
  platform::Routine RechargeAirBrakes();

  static void describe(platform::TypeBuilder<TrainController_v3>& t);

 private:
  float toMps(float v) const;
  void ConnectWagons();
  void RecalculateWagonsAirReleaseDelays();
  platform::Routine SampleSpeed();
  // Reports bad content once per locomotive instead of every step.
  void warnOnce(bool& flag, const std::string& text);

  bool stopping_ = false;  // guards a chain of master locomotives that loops back
  bool created_ = false;
  // One flag for each kind of report, so a warning about weight does not silence a later one about
  // the bogies.
  bool warnedWeight_ = false, warnedThrottle_ = false, warnedBody_ = false, warnedBogies_ = false;
};

}  // namespace Varnock::RailroadSystem
