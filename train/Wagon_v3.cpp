/*
 * Runs one wagon of the train. Connect takes the locomotive from the coupler it meets, works out
 * whether the wagon faces the other way, and joins the hinge. From then on each physics step
 * copies the locomotive's controls and feeds them, with the wagon's own speed state, to the shared
 * speed law. Disconnect stops and freezes the bodies, drops the locomotive and may schedule
 * recoupling; with no locomotive the step falls back to full brake.
 */
#include "train/Wagon_v3.h"

#include <cmath>

#include "game/RBStopper.h"
#include "game/TaskManager.h"
#include "game/WagonDetails.h"
#include "train/GeneralSettings.h"
#include "train/Speed.h"
#include "train/TrainCarCoupler.h"
#include "train/TrainController_v3.h"
#include "train/TrainWheel_v3.h"
#include "train/VehicleParts.h"

namespace Varnock::RailroadSystem {

using platform::Vec3;
namespace physics = platform::physics;

// The flag is set before the lookups and whatever they find, so a component added to the object
// later is not picked up.
void Wagon_v3::fetchParts() {
  if (fetched_) return;
  fetched_ = true;
  _rigidbody.reset(getComponent<Body>());
  _transform.reset(&transform());
  _carJoint.reset(getComponent<Joint>());
}

void Wagon_v3::onCreate() {
  fetchParts();
  // The sound set is built from the fields as they stand now. Until this has run _trainAudio is
  // null, and Connect can come earlier, which is why its users test the pointer.
  SFX sfx;
  sfx.wheelsSFX = wheelsSFX;
  sfx.wagonConnectionSFX = wagonConnectionSFX;
  sfx.wheelsBackgroundSFX = wheelsBackgroundSFX;
  sfx.minWheelsPitch = minWheelsPitch;
  sfx.maxWheelsPitch = maxWheelsPitch;
  _trainAudio = std::make_unique<TrainAudio>(sfx);
}

// Keeps the anchor body at the hinge's own anchor point, unrotated in its parent. Disconnect ties
// the hinge to this body, so it has to be in place before then.
void Wagon_v3::EnforceAnchorPosition() {
  if (!jointAnchor || !_carJoint) return;
  jointAnchor->transform().setLocalPosition(_carJoint->anchor);
  jointAnchor->transform().setLocalRotation(platform::math::kIdentity);
}

// Copies the locomotive's controls and limits into the wagon; the body's velocity is not touched.
// While coupled, this overwrites each step whatever the setters put in these fields.
void Wagon_v3::UpdateVelocity() {
  if (TrainController_v3* loco = _locomotive.get()) {
    _locomotiveEngineOn = loco->enginesOn;
    _acceleration = loco->acceleration;
    _maxSpeedMps = loco->MaxSpeed_MPS();
    _brake = loco->brake;
    _accelerationRate_MPS = loco->AccelerationRate_MPS();
    _brakingDecelerationRate_MPS = loco->BrakingDecelerationRate_MPS();
    _inertiaDecelerationRate_MPS = loco->InertiaDecelerationRate_MPS();
  } else {
    // Without a locomotive the brake is held at 1 and the target is zero. The three rates keep
    // their last values.
    _locomotiveEngineOn = false;
    _maxSpeedMps = 0;
    _acceleration = 0;
    _brake = 1;
    _targetVelocity = Vec3(0.0f);
  }
}

// Order matters here: the controls and the grounded state must be fresh before the wheels, the
// speed law and the sound use them.
void Wagon_v3::onPhysicsStep() {
  fetchParts();
  Body* body = _rigidbody.get();
  if (!body) {
    if (!warnedBody_) platform::log::warning("Wagon " + name() + " has no rigid body; it does not run");
    warnedBody_ = true;
    return;
  }
  EnforceAnchorPosition();
  UpdateVelocity();
  const bool left = sensors.leftSensor && sensors.leftSensor->Grounded();
  const bool right = sensors.rightSensor && sensors.rightSensor->Grounded();
  // One grounded side is enough, and a sensor that is not set counts as off the ground.
  _isGrounded = left || right;
  const Vec3 v = body->velocity();
  _speed_MPS = platform::math::magnitude(v);
  // A wagon coupled back to front has its forward axis against the locomotive's, so the same
  // throttle needs the opposite sign: 0.5 becomes -0.5.
  _wagonAccel = _reverseAcceleration ? -_acceleration : _acceleration;
  _localVelocity = transform().inverseTransformDirection(v);
  // Wheels get the signed speed along the wagon's length, while _speed_MPS is a magnitude and has
  // no direction.
  TrainPhysics::UpdateWheels(livePointers(wheelsScripts), _brake, _localVelocity.z);
  if (TrainController_v3* loco = _locomotive.get()) {
    // The same state goes in and comes out, so each step continues from the last one. The three
    // fields are copied back because the law works on this local.
    SpeedControlState state{_targetVelocity, _currentSpeed, _targetSpeed};
    TrainPhysics::SpeedControl_PhysicsBased(*body, _locomotiveEngineOn, _isGrounded, _maxSpeedMps, _wagonAccel,
                                            _brake, loco->PhysicalAccelerationRate(), _brakingDecelerationRate_MPS,
                                            _inertiaDecelerationRate_MPS, state, state);
    _targetVelocity = state.targetVelocity;
    _currentSpeed = state.currentSpeed;
    _targetSpeed = state.targetSpeed;
  }
  if (_trainAudio) _trainAudio->UpdateSFX(Speed::Convert_MPS_To_KPH(_speed_MPS), _brake, false, _isGrounded, 0);
  // Applied as an acceleration, so the pull does not depend on the wagon's mass. It acts whether
  // or not the wagon is coupled.
  body->addForce(Vec3(0, -GeneralSettings::DownForceFactor, 0), physics::ForceMode::Acceleration);
}

// Joins this wagon to the train behind otherCarCoupler. The early returns for a missing coupler,
// or for a neighbour without a locomotive, leave the wagon's state as it was.
void Wagon_v3::Connect(TrainCarCoupler* carCoupler, TrainCarCoupler* otherCarCoupler, bool playSFX) {
  fetchParts();
  // While coupling is disabled no new link is made; a wagon that already has a locomotive is only
  // unfrozen.
  if (coupling != WagonCoupling::Enabled) {
    if (_locomotive) ResumeAllPhysics();
    return;
  }
  if (!carCoupler || !otherCarCoupler) return;
  // Unlike couplers meeting, front to back, means both cars face the same way; like couplers mean
  // they face opposite ways.
  const bool sameType = carCoupler->couplerType == otherCarCoupler->couplerType;
  if (TrainController_v3* loco = otherCarCoupler->Locomotive()) {
    _locomotive.reset(loco);
    _reverseAcceleration = sameType;
  } else if (Wagon_v3* other = otherCarCoupler->Wagon()) {
    // A loose wagon has no locomotive to pass on, so two uncoupled wagons that touch do not join.
    if (!other->IsConected()) return;
    _locomotive.reset(other->Locomotive());
    // The facing is relative to the locomotive, so two reversals cancel: like couplers (true)
    // against a neighbour already reversed (true) give false, and this wagon runs forwards.
    _reverseAcceleration = sameType != other->_reverseAcceleration;
  } else {
    return;
  }
  // Both branches that reach this point have set a locomotive, so loco is used below without a
  // test.
  TrainController_v3* loco = _locomotive.get();
  if (_carJoint)
    TrainPhysics::ConnectTrainCar(*_carJoint, otherCarCoupler->getComponent<Body>());
  loco->wagons.emplace_back(this);
  loco->UpdateDoorController();
  // The speed has to be read before the next line zeroes it. Exactly 15 km/h still passes.
  if (loco->Speed_KPH() > 15.0f && TaskManager::Instance) TaskManager::Instance->TaskFailure("Coupling Too Fast");
  // Both sides are brought to rest, so the new joint does not start with a difference in speed to
  // absorb.
  loco->SetVolacityToZero();
  SetVolacityToZero();
  if (playSFX && _trainAudio) _trainAudio->PlayConnectionSFX();
  // Undoes the freeze that an earlier Disconnect left on the bodies.
  ResumeAllPhysics();
}

// Bodies are stopped first and then frozen. The locomotive's wagons list is not changed here.
void Wagon_v3::Disconnect(bool disconnectJoint) {
  fetchParts();
  SetVolacityToZero();
  StopAllPhysics();
  // Moves the hinge from the neighbour to the wagon's own anchor body. With disconnectJoint false
  // the hinge stays as it is.
  if (disconnectJoint && _carJoint) TrainPhysics::ConnectTrainCar(*_carJoint, jointAnchor.get());
  _locomotive.reset();
  if (_trainAudio) _trainAudio->PlayConnectionSFX();
  // Disabled at once, since the couplers may still be touching and Connect would otherwise rejoin
  // them. The delayed call finds ReenabledCoupling by the name registered in describe; a timeout
  // of -3 counts as 3.
  coupling = WagonCoupling::Disabled;
  if (decouplingSettings == WagonDecouplingSettings::AllowRecoupling)
    invoke("ReenabledCoupling", std::fabs(recouplingTimeout));
}

void Wagon_v3::SetVolacityToZero() {
  fetchParts();
  auto bodies = sceneObject().getComponentsInChildren<Body>();
  platform::log::message("SETTING WAGON VELOCITY TO 0 | RBs : " + std::to_string(bodies.size()));
  for (Body* b : bodies) {
    b->setVelocity(Vec3(0.0f));
    b->setAngularVelocity(Vec3(0.0f));
  }
  // Covers the wagon's own body whatever the child search returned.
  if (_rigidbody) _rigidbody->setVelocity(Vec3(0.0f));
  _localVelocity = Vec3(0.0f);
  _targetVelocity = Vec3(0.0f);
  // Running the law once with zero limits and a fresh state replaces the stored speeds, so the
  // next step does not resume from the old ones.
  SpeedControlState zero, out;
  if (_rigidbody)
    TrainPhysics::SpeedControl_PhysicsBased(*_rigidbody, _locomotiveEngineOn, _isGrounded, 0, 0, 0, 0, 0, 0, zero, out);
  _targetVelocity = out.targetVelocity;
  _currentSpeed = out.currentSpeed;
  _targetSpeed = out.targetSpeed;
}

// Freezing goes through the RBStopper components, so a body without one is unaffected. The logged
// count is of stoppers.
void Wagon_v3::StopAllPhysics() {
  auto stoppers = sceneObject().getComponentsInChildren<RBStopper>();
  platform::log::message("STOPPING WAGON PHYSICS TO 0 | RBs : " + std::to_string(stoppers.size()));
  for (RBStopper* s : stoppers) s->SetFreeze(true);
}

void Wagon_v3::ResumeAllPhysics() {
  auto stoppers = sceneObject().getComponentsInChildren<RBStopper>();
  platform::log::message("RESUMING WAGON PHYSICS TO 0 | RBs : " + std::to_string(stoppers.size()));
  for (RBStopper* s : stoppers) s->SetFreeze(false);
}

// Stored as a magnitude, so -5 becomes 5.
void Wagon_v3::AccelerationRate_MPS(float v) { _accelerationRate_MPS = std::fabs(v); }

// The getter drops empty slots, so an index in its result need not match one in wheelsScripts.
std::vector<TrainWheel_v3*> Wagon_v3::Wheels() const { return livePointers(wheelsScripts); }
void Wagon_v3::Wheels(const std::vector<TrainWheel_v3*>& v) { wheelsScripts.assign(v.begin(), v.end()); }

// Does not fetch parts itself, so it returns 0 until fetchParts has found a body.
int Wagon_v3::LocalDirection() const { return travelDirection(transform(), _rigidbody.get()); }

void Wagon_v3::describe(platform::TypeBuilder<Wagon_v3>& t) {
  using W = Wagon_v3;
  // These strings are the lookup names: renaming the ReenabledCoupling op would break the delayed
  // call in Disconnect.
  t.field("_locomotive", &W::_locomotive)
      .field("_maxSpeedMps", &W::_maxSpeedMps)
      .field("_accelerationRate_MPS", &W::_accelerationRate_MPS)
      .field("_brakingDecelerationRate_MPS", &W::_brakingDecelerationRate_MPS)
      .field("_inertiaDecelerationRate_MPS", &W::_inertiaDecelerationRate_MPS)
      .field("_reverseAcceleration", &W::_reverseAcceleration)
      .field("wheelsSFX", &W::wheelsSFX)
      .field("wheelsBackgroundSFX", &W::wheelsBackgroundSFX)
      .field("wagonConnectionSFX", &W::wagonConnectionSFX)
      .field("airReleaseSFX", &W::airReleaseSFX)
      .field("minWheelsPitch", &W::minWheelsPitch)
      .field("maxWheelsPitch", &W::maxWheelsPitch)
      .field("wheelsScripts", &W::wheelsScripts)
      .field("sensors", &W::sensors)
      .field("externalLights", &W::externalLights)
      .field("internalLights", &W::internalLights)
      .field("backJoint", &W::backJoint)
      .field("frontJoint", &W::frontJoint)
      .field("jointAnchor", &W::jointAnchor)
      .field("coupling", &W::coupling)
      .field("decouplingSettings", &W::decouplingSettings)
      .field("recouplingTimeout", &W::recouplingTimeout)
      .op("ReenabledCoupling", &W::ReenabledCoupling)
      .op("SetVolacityToZero", &W::SetVolacityToZero)
      .op("StopAllPhysics", &W::StopAllPhysics)
      .op("ResumeAllPhysics", &W::ResumeAllPhysics)
      .op("ToggleLights", &W::ToggleLights)
      .op("ToggleInternalLights", &W::ToggleInternalLights)
      .op("Disconnect", &W::Disconnect);
}

// Sets the reference only. The hinge, the facing and the locomotive's wagon list are Connect's
// work.
void Wagon_v3::Locomotive(TrainController_v3* v) { _locomotive.reset(v); }
void Wagon_v3::JointAnchor(Body* v) { jointAnchor.reset(v); }
void Wagon_v3::FrontJoint(Body* v) { frontJoint.reset(v); }
void Wagon_v3::BackJoint(Body* v) { backJoint.reset(v); }

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::Wagon_v3;
PLATFORM_REGISTER(Wagon_v3);
