/*
 * Declares the wagon's state in three groups: controls copied from the locomotive, results of the
 * speed law carried between steps, and parts supplied by content. _locomotive decides the mode:
 * Connect sets it, Disconnect clears it, and the physics step reads it to choose between following
 * and braking.
 */
#pragma once
// A wagon of the physically simulated train: hinged to the car ahead, and every physics step it
// runs the locomotive's speed law on its own state; couples on contact, freezes when decoupled.
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/physics/Components.h"
#include "train/IRailwayVehicle.h"
#include "train/TrainAudio.h"
#include "train/TrainPhysics.h"
#include "train/VehicleParts.h"

namespace Varnock::RailroadSystem {

// Forward declarations suffice because this header holds these types only through pointers and
// Refs; the source file includes their full definitions.
class TrainController_v3;
class TrainCarCoupler;
class TrainWheel_v3;

// Connect compares these for equality only: two equal ends meeting mean that the cars face
// opposite ways.
enum class CarCouplerType { FrontCoupler = 0, BackCoupler = 1 };
// Gates new links. Disabled does not mean uncoupled: whether the wagon is coupled is told by
// _locomotive.
enum class WagonCoupling { Enabled = 0, Disabled = 1 };
// Read once, in Disconnect, to decide whether coupling is enabled again after the timeout.
enum class WagonDecouplingSettings { AllowRecoupling = 0, NeverRecouple = 1 };

class Wagon_v3 : public platform::Component, public IRailwayVehicle {
 public:
  using Body = platform::physics::Rigidbody;
  using Joint = platform::physics::HingeJoint;
  using Sound = platform::Ref<platform::audio::AudioSource>;

  // Null while the wagon is loose. Connect takes it from a locomotive directly or from a wagon
  // that already has one, so the whole chain refers to the same locomotive.
  platform::Ref<TrainController_v3> _locomotive;
  platform::Ref<Joint> _carJoint;
  platform::Ref<Body> _rigidbody;
  platform::Ref<platform::Transform> _transform;
  // Refreshed each physics step from the two sensors; SetVolacityToZero uses the last value.
  bool _isGrounded = false;
  // Starting value only: a step replaces it with the locomotive's limit, or with 0 when there is
  // none.
  float _maxSpeedMps = 65;
  float _acceleration = 0;
  float _brake = 0;
  // Magnitude of the velocity in any direction, so it is not negative; use _localVelocity.z for
  // the sign.
  float _speed_MPS = 0;
  // This rate and the two below are overwritten from the locomotive while coupled and keep their
  // last values afterwards.
  float _accelerationRate_MPS = 5;
  float _brakingDecelerationRate_MPS = 4;
  float _inertiaDecelerationRate_MPS = 2;
  // True when the wagon faces against the locomotive. Wagons that couple on later derive their own
  // facing from it, so a wrong value would spread down the chain.
  bool _reverseAcceleration = false;
  bool _locomotiveEngineOn = false;
  // This and the two speeds below are the speed law's memory between steps; they are set together
  // from one SpeedControlState.
  platform::Vec3 _targetVelocity{0.0f};
  float _targetSpeed = 0;
  float _currentSpeed = 0;
  // The throttle after the sign flip for facing, as handed to the speed law.
  float _wagonAccel = 0;
  // Velocity in the wagon's own axes, with z along its length; it drives the wheels.
  platform::Vec3 _localVelocity{0.0f};
  // Owned by the wagon and null until onCreate has run.
  std::unique_ptr<TrainAudio> _trainAudio;
  Sound wheelsSFX;
  Sound wheelsBackgroundSFX;
  Sound wagonConnectionSFX;
  Sound airReleaseSFX;
  float minWheelsPitch = 0.6f;
  float maxWheelsPitch = 1.5f;
  // Slots may be empty; the physics step and Wheels() filter them out.
  std::vector<platform::Ref<TrainWheel_v3>> wheelsScripts;
  Varnock::RailroadSystem::Sensors sensors;
  LightList externalLights;
  LightList internalLights;
  platform::Ref<Body> backJoint;
  platform::Ref<Body> frontJoint;
  // Body the hinge is tied to when the wagon is decoupled, held at the hinge's anchor point on
  // each step.
  platform::Ref<Body> jointAnchor;
  WagonCoupling coupling = WagonCoupling::Enabled;
  WagonDecouplingSettings decouplingSettings = WagonDecouplingSettings::AllowRecoupling;
  // Delay before recoupling is allowed; the sign is ignored.
  float recouplingTimeout = 1;

  void onCreate() override;
  void onPhysicsStep() override;

  // ---- properties ----
  TrainController_v3* Locomotive() const { return _locomotive.get(); }
  void Locomotive(TrainController_v3* v);
  Joint* CarJoint() const { return _carJoint.get(); }
  bool IsGrounded() const { return _isGrounded; }
  float MaxSpeedMps() const { return _maxSpeedMps; }
  void MaxSpeedMps(float v) { _maxSpeedMps = v; }
  float Acceleration() const { return _acceleration; }
  void Acceleration(float v) { _acceleration = v; }
  float Brake() const { return _brake; }
  void Brake(float v) { _brake = v; }
  float AccelerationRate_MPS() const { return _accelerationRate_MPS; }
  void AccelerationRate_MPS(float v);
  bool ReverseAcceleration() const { return _reverseAcceleration; }
  void ReverseAcceleration(bool v) { _reverseAcceleration = v; }
  // Coupled means having a locomotive; the hinge is not consulted.
  bool IsConected() const { return bool(_locomotive); }
  platform::audio::AudioSource* WheelsBackgroundSFX() const { return wheelsBackgroundSFX.get(); }
  void WheelsBackgroundSFX(platform::audio::AudioSource* v) { wheelsBackgroundSFX.reset(v); }

  // ---- IRailwayVehicle ----
  Body* JointAnchor() const override { return jointAnchor.get(); }
  void JointAnchor(Body* v) override;
  Body* FrontJoint() const override { return frontJoint.get(); }
  void FrontJoint(Body* v) override;
  Body* BackJoint() const override { return backJoint.get(); }
  void BackJoint(Body* v) override;
  std::vector<TrainWheel_v3*> Wheels() const override;
  void Wheels(const std::vector<TrainWheel_v3*>& v) override;
  platform::audio::AudioSource* WheelsSFX() const override { return wheelsSFX.get(); }
  void WheelsSFX(platform::audio::AudioSource* v) override { wheelsSFX.reset(v); }
  // A wagon has no brake sound of its own: the getter gives null and the setter ignores its
  // argument.
  platform::audio::AudioSource* BrakesSFX() const override { return nullptr; }
  void BrakesSFX(platform::audio::AudioSource*) override {}
  platform::audio::AudioSource* WagonConnectionSFX() const override { return wagonConnectionSFX.get(); }
  void WagonConnectionSFX(platform::audio::AudioSource* v) override { wagonConnectionSFX.reset(v); }
  Varnock::RailroadSystem::Sensors Sensors() const override { return sensors; }
  void Sensors(const Varnock::RailroadSystem::Sensors& v) override { sensors = v; }
  LightList ExternalLights() const override { return externalLights; }
  void ExternalLights(const LightList& v) override { externalLights = v; }
  LightList InternalLights() const override { return internalLights; }
  void InternalLights(const LightList& v) override { internalLights = v; }
  platform::SceneObject* GetSceneObject() const override { return &sceneObject(); }
  Varnock::RailroadSystem::TrainType TrainType() const override {
    return Varnock::RailroadSystem::TrainType::PhysicsBased;
  }
  int LocalDirection() const override;
  // Measured anew on each call from the two coupler bodies, so it logs an error every time one of
  // them is unset.
  float CouplersDistance() const override { return couplersDistance(sceneObject(), frontJoint.get(), backJoint.get()); }
  void ToggleLights() override { toggleLights(externalLights); }
  void ToggleInternalLights() override { toggleLights(internalLights); }

  // ---- operations ----
  void Connect(TrainCarCoupler* carCoupler, TrainCarCoupler* otherCarCoupler, bool playSFX);
  void Disconnect(bool disconnectJoint);
  // Only lifts the block; joining again takes another Connect.
  void ReenabledCoupling() { coupling = WagonCoupling::Enabled; }
  void SetVolacityToZero();
  void StopAllPhysics();
  void ResumeAllPhysics();
  void UpdateVelocity();
  void EnforceAnchorPosition();

  static void describe(platform::TypeBuilder<Wagon_v3>& t);

 private:
  // The parts fetched at creation; fetched on first use when the locomotive reaches this wagon
  // before the wagon's own creation has run.
  void fetchParts();
  // Set on the first fetch, whether or not the parts were found.
  bool fetched_ = false;
  // Keeps the missing-body warning to one per wagon, since the step runs many times a second.
  bool warnedBody_ = false;
};

}  // namespace Varnock::RailroadSystem
