/*
 * Runs a locomotive and the wagons behind it. Each physics step turns slope, train weight and
 * power into an acceleration rate and a top speed, settles throttle and brake, updates sounds and
 * particles, and then hands the result to TrainPhysics, which works on the wheels and the body.
 * The wagon list is the shared state: joints, weight, lights, air release and placement all follow
 * its order, front to back. Changes to the list are followed by a new weighing, and
 * SetVolacityToZero() brings the whole train to rest with throttle and brake reset.
 */
#include "train/TrainController_v3.h"

#include <algorithm>
#include <cmath>

#include "game/UIWagonManager.h"
#include "game/WagonDetails.h"
#include "track/ITrainDoorsController.h"
#include "track/Route.h"
#include "train/GeneralSettings.h"
#include "train/Speed.h"
#include "train/TrainWheel_v3.h"
#include "train/Wagon_v3.h"

namespace Varnock::RailroadSystem {

using platform::Vec3;
namespace physics = platform::physics;

// ---- creation ----

void TrainController_v3::onCreate() {
  // The air release sound is not part of this set, because PlayAirBrakeSFX() plays it directly.
  SFX sfx;
  sfx.hornSFX = hornSFX;
  sfx.bellSFX = bellSFX;
  sfx.engineSFX = engineSFX;
  sfx.wheelsSFX = wheelsSFX;
  sfx.wheelsBackgroundSFX = wheelsBachgroundSFX;
  sfx.brakesSFX = brakesSFX;
  sfx.idleEnginePitch = idleEnginePitch;
  sfx.maxEnginePitch = maxEnginePitch;
  sfx.minWheelsPitch = minWheelsPitch;
  sfx.maxWheelsPitch = maxWheelsPitch;
  // The physics step uses the sound and particle objects without checking them, so both must be
  // made here first.
  _trainAudio = std::make_unique<TrainAudio>(sfx);

  _trainParticles = makeTrainParticles(smokeParticles, brakingSparksParticles, minSmokeEmission, maxSmokeEmission);

  _currentMaxSpeed = maxSpeed;
  // Needed before ConnectWagons(), which stops the train through this reference.
  _rigidbody.reset(getComponent<Body>());
  _transform.reset(&transform());
  findDoorsController(sceneObject(), _doorController);
  if (HPT.empty()) platform::log::warning("Locomotive " + name() + " has a power curve (HPT) with no keys: it cannot accelerate");

  ConnectWagons();
  CalculateTrainWeight();
  created_ = true;
}

void TrainController_v3::onEnable() {
  // Routines end when the object is deactivated (placing it on a route does that), so the speed
  // history starts again whenever it comes back.
  startRoutine(SampleSpeed());
}

void TrainController_v3::ConnectWagons() {
  // The train is brought to rest before its joints are tied, so no car is coupled while moving.
  SetVolacityToZero();
  for (size_t i = 0; i < wagons.size(); ++i) {
    Wagon_v3* w = wagons[i].get();
    if (!w) continue;
    // The first wagon hangs on the locomotive's rear coupler and each later one on the wagon
    // before it. An empty entry gives the next wagon null as the body ahead.
    Body* ahead = i == 0 ? backJoint.get() : (wagons[i - 1] ? wagons[i - 1]->backJoint.get() : nullptr);
    if (auto* joint = w->getComponent<physics::HingeJoint>()) TrainPhysics::ConnectTrainCar(*joint, ahead);
    w->Locomotive(this);
  }
}

// Keeps two samples whose names differ only in the case of the last letter. Each 15 seconds the
// newer one moves into SpeedLast15S and the present speed replaces it, so SpeedLast15S holds a
// speed between 15 and 30 seconds old.
platform::Routine TrainController_v3::SampleSpeed() {
  for (;;) {
    co_await platform::waitSeconds(15.0f);
    SpeedLast15S = SpeedLast15s;
    SpeedLast15s = _speed_KPH;
  }
}

// For conditions that would come up again at every physics step: each flag lets its text through
// once.
void TrainController_v3::warnOnce(bool& flag, const std::string& text) {
  if (flag) return;
  flag = true;
  platform::log::warning(text);
}

// ---- the physics step ----

void TrainController_v3::onPhysicsStep() {
  Body* body = _rigidbody.get();
  if (!body) return warnOnce(warnedBody_, "Locomotive " + name() + " has no rigid body; it does not run");
  if (!bogie_front || !bogie_back)
    return warnOnce(warnedBogies_, "Locomotive " + name() + " has no front or back bogie; it does not run");
  // A value that is not finite would spread through the smoothing and the speed state, which carry
  // over from step to step, so it is replaced before anything uses it.
  if (!std::isfinite(acceleration) || !std::isfinite(brake)) {
    warnOnce(warnedThrottle_, "Locomotive " + name() + " was given a throttle or brake that is not a number; it is set to 0");
    if (!std::isfinite(acceleration)) acceleration = 0;
    if (!std::isfinite(brake)) brake = 0;
  }
  // Front height minus back height, turned round when driving backwards, so a positive value means
  // climbing in the direction of travel asked for. With the front 0.5 higher, trainSlope is 2
  // forwards and -2 backwards.
  float d = bogie_front->position().y - bogie_back->position().y;
  if (acceleration < 0) d = -d;
  trainSlope = 4.0f * d;
  // Has to precede the speed ceiling below, which works from the maxSpeed and accelerationRate set
  // here.
  CalculateAccelerationRate(trainTotalWeight, trainTotalPower, d);
  _currentMaxSpeed = TrainPhysics::CalculateCurrentMaxSpeed(_currentMaxSpeed, maxSpeed, accelerationRate,
                                                            brakingDecelerationRate, inertiaDecelerationRate);
  // The size of the throttle counts, not its sign: 0.3 or -0.3 leaves a brake of 0.7, and full
  // throttle releases it.
  if (automaticBrakes) brake = 1.0f - std::fabs(acceleration);
  _isGrounded = true;
  _onRails = true;

  const Vec3 v = body->velocity();
  _speed_MPS = platform::math::magnitude(v);
  _speed_MPH = Speed::Convert_MPS_To_MPH(_speed_MPS);
  _speed_KPH = Speed::Convert_MPS_To_KPH(_speed_MPS);
  _trainAudio->UpdateSFX(_speed_KPH, brake, enginesOn, false, acceleration);
  _trainParticles->UpdateVFX(_speed_KPH, acceleration, brake, enginesOn, enableSmoke, enableBrakingSparks,
                             LocalDirection());
  // In the locomotive's own frame z runs along its length, so the wheels get a signed speed and
  // can turn either way.
  _localVelocity = transform().inverseTransformDirection(v);

  if (!enginesOn && automaticBrakes) brake = 1;
  // Comes after the automatic brake so that it wins. The throttle itself is overwritten, so
  // releasing the emergency brake does not bring the old setting back.
  if (emergencyBrakes) {
    acceleration = 0;
    brake = 1;
  }
  TrainPhysics::UpdateWheels(livePointers(wheelsScripts), brake, _localVelocity.z);

  // The same object goes in as the last step's state and comes out as this step's; the members are
  // then updated from it.
  SpeedControlState state{_targetVelocity, _currentSpeed, _targetSpeed};
  TrainPhysics::SpeedControl_PhysicsBased(*body, enginesOn, _isGrounded, MaxSpeed_MPS(), acceleration, brake,
                                          PhysicalAccelerationRate(), BrakingDecelerationRate_MPS(),
                                          InertiaDecelerationRate_MPS(), state, state);
  _targetVelocity = state.targetVelocity;
  _currentSpeed = state.currentSpeed;
  _targetSpeed = state.targetSpeed;

  // The release plays once per stop, whole: starting it again every step would restart the
  // sound at 50 Hz for as long as the stop counts as recent. Moving off again re-arms it.
  if (_speed_KPH < 0.01f && SpeedLast15S > 10.0f) {
    if (!_airReleasedThisStop) startRoutine(PlayAirBrakeSFX());
    _airReleasedThisStop = true;
  } else if (_speed_KPH > kAirReleaseRearmKph) {
    // Between standstill and this speed the flag keeps its value, so slight movement of a stopped
    // train does not play the release again.
    _airReleasedThisStop = false;
  }
  UpdateLocomotiveFans();
  // Applied as an acceleration, so the extra pull does not depend on the body's mass.
  body->addForce(Vec3(0, -GeneralSettings::DownForceFactor, 0), physics::ForceMode::Acceleration);
}

// Looks up the power curve at the slope and scales both pull and top speed by it. With power 2000,
// weight 100 and a curve value of 0.5, the rate is 20 * 0.5 / 10 = 1 and maxSpeed 35. Since this
// runs each step, a maxSpeed set elsewhere lasts only until the next one.
void TrainController_v3::CalculateAccelerationRate(float _weight, float _hp, float _slope) {
  const float h = HPT.evaluate(_slope);
  // Written as a negated comparison so that a weight that is not a number is caught as well.
  if (!(_weight > 0.0f) || !std::isfinite(_weight) || !std::isfinite(_hp)) {
    // A weightless train would divide by zero; it gets no traction instead.
    warnOnce(warnedWeight_, "Locomotive " + name() + " has a train weight of " + std::to_string(_weight) +
                                "; it must be above 0, so the locomotive cannot accelerate");
    accelerationRate = 0;
  } else {
    accelerationRate = (_hp / _weight) * h / 10.0f;
  }
  maxSpeed = h * 70.0f;
}

float TrainController_v3::PhysicalAccelerationRate() const {
  const int n = static_cast<int>(wagons.size());
  // Whole-number division makes the pull drop in steps: up to 2 wagons keep the full rate, 3 to 5
  // get half and 6 to 8 a third. Empty entries count too.
  return accelerationRate / static_cast<float>(n / 3 + 1);
}

float TrainController_v3::toMps(float v) const {
  return speedUnit == SpeedUnits::mph ? Speed::Convert_MPH_To_MPS(v) : Speed::Convert_KPH_To_MPS(v);
}

void TrainController_v3::UpdateLocomotiveFans() {
  const float dt = platform::Time::deltaTime();
  currentRotation = platform::math::smoothDamp(currentRotation, std::fabs(acceleration), velocity,
                                               locomotiveFansDelay, dt);
  // Fans join in one after another as the smoothed throttle rises. With 4 fans and 0.6, k is
  // floor(2.4) = 2, so fans 0 to 2 turn; at full throttle k is 4 and the size check in the loop
  // keeps the index in range.
  const int k = static_cast<int>(std::floor(currentRotation * static_cast<float>(locomotiveFans.size())));
  for (int i = 0; i < static_cast<int>(locomotiveFans.size()) && i <= k; ++i)
    if (auto* fan = locomotiveFans[i].get())
      fan->rotate(platform::math::kUp, locomotiveFansSpeed * currentRotation * dt, platform::Space::Self);
}

// ---- stopping, weighing, air brakes ----

void TrainController_v3::SetVolacityToZero() {
  // The stop is passed on to the wagons and the master locomotive. Two locomotives that name each
  // other as master would call back and forth without end if this flag did not break the circle.
  if (stopping_) return;
  stopping_ = true;
  if (UIWagonManager::Instance) UIWagonManager::Instance->DrawUIIcons();

  auto bodies = sceneObject().getComponentsInChildren<Body>();
  platform::log::message("SETTING VELOCITY TO 0 | RBs : " + std::to_string(bodies.size()));
  for (Body* b : bodies) {
    b->setVelocity(Vec3(0.0f));
    b->setAngularVelocity(Vec3(0.0f));
  }
  if (_rigidbody) _rigidbody->setVelocity(Vec3(0.0f));
  _localVelocity = Vec3(0.0f);
  _targetVelocity = Vec3(0.0f);
  // These values stay stored, so the train remains at rest until the throttle is opened again;
  // automatic brakes arrive at the same brake, 1 - 0 = 1.
  acceleration = 0;
  brake = 1;
  for (auto& w : wagons)
    if (w) w->SetVolacityToZero();
  TrainPhysics::UpdateWheels(livePointers(wheelsScripts), 1, 0);
  if (_rigidbody) {
    // One pass from a blank state, with no speed allowed, no throttle and full brake, replaces the
    // remembered speeds, so the next step does not carry on from the old ones.
    SpeedControlState zero, out;
    TrainPhysics::SpeedControl_PhysicsBased(*_rigidbody, enginesOn, _isGrounded, 0, 0, 1, 0,
                                            BrakingDecelerationRate_MPS(), InertiaDecelerationRate_MPS(), zero, out);
    _targetVelocity = out.targetVelocity;
    _currentSpeed = out.currentSpeed;
    _targetSpeed = out.targetSpeed;
  } else {
    _currentSpeed = _targetSpeed = 0;
  }
  if (masterLocomotive) masterLocomotive->SetVolacityToZero();
  // Callers such as AddWagons() change the list and rely on this call for the new weight.
  CalculateTrainWeight();
  stopping_ = false;
}

// Starts again from the locomotive's own figures, so repeated calls do not add up. A wagon can
// bring power as well as weight: both come from its WagonDetails, and one without that component
// counts for nothing.
void TrainController_v3::CalculateTrainWeight() {
  trainTotalWeight = trainWeight;
  trainTotalPower = trainPower;
  for (auto& w : wagons) {
    if (!w) continue;
    auto* details = w->getComponent<WagonDetails>();
    if (!details) {
      platform::log::warning("Wagon " + w->name() + " has no WagonDetails; it adds no weight or power");
      continue;
    }
    trainTotalPower += details->locoPower;
    trainTotalWeight += details->Weight();
  }
}

// Weighs the train again at once; the acceleration rate follows at the next physics step.
void TrainController_v3::SetHorsePower(int value) {
  trainPower = static_cast<float>(value);
  CalculateTrainWeight();
}

platform::Routine TrainController_v3::PlayAirBrakeSFX() {
  if (airReleaseSFX) airReleaseSFX->play();
  if (!canAirBrake) co_return;
  for (size_t i = 0; i < wagons.size(); ++i) {
    co_await platform::waitSeconds(0.05f);
    const float r = platform::Random::value();
    if (r <= 0.3f) continue;
    // The list can shrink during the wait, so the index is checked again before use.
    if (i < wagons.size() && wagons[i] && wagons[i]->airReleaseSFX) wagons[i]->airReleaseSFX->play();
  }
  // The recharge waits at least 15 seconds before it sets the flag, so clearing it on the next
  // line is not undone early.
  startRoutine(RechargeAirBrakes());
  canAirBrake = false;
}

platform::Routine TrainController_v3::RechargeAirBrakes() {
  // The count is taken before the wait, so later coupling does not change the time: 3 wagons need
  // 15 * 4 = 60 seconds.
  const float n = static_cast<float>(wagons.size());
  co_await platform::waitSeconds(15.0f * (n + 1.0f));
  canAirBrake = true;
}

void TrainController_v3::ConnectToLocomotive(TrainController_v3* _train, bool playSFX) {
  // A locomotive given itself is left without a master; otherwise the stop below reaches the new
  // master too.
  masterLocomotive.reset(_train == this ? nullptr : _train);
  SetVolacityToZero();
  if (playSFX && _trainAudio) _trainAudio->PlayConnectionSFX();
}

// ---- wagons ----

std::vector<Wagon_v3*> TrainController_v3::WagonsScripts() const {
  // Empty entries are left out, so an index into this result may differ from one into wagons.
  std::vector<Wagon_v3*> out;
  for (auto& w : wagons)
    if (w) out.push_back(w.get());
  return out;
}

// Replaces the list only; joints, weight and release delays keep their former values until their
// own methods run.
void TrainController_v3::WagonsScripts(const std::vector<Wagon_v3*>& value) {
  wagons.assign(value.begin(), value.end());
}

std::vector<platform::SceneObject*> TrainController_v3::ConnectedWagons() const {
  std::vector<platform::SceneObject*> out;
  for (auto& w : wagons)
    if (w) out.push_back(&w->sceneObject());
  return out;
}

void TrainController_v3::AddWagons(const std::vector<platform::SceneObject*>& newWagons) {
  for (platform::SceneObject* o : newWagons) {
    // Null objects and objects without a Wagon_v3 are passed over, and the train is not stopped
    // for them.
    Wagon_v3* w = o ? o->getComponent<Wagon_v3>() : nullptr;
    if (!w) continue;
    wagons.emplace_back(w);
    SetVolacityToZero();
  }
  RecalculateWagonsAirReleaseDelays();
}

void TrainController_v3::RecalculateWagonsAirReleaseDelays() {
  platform::log::message("RecalculateWagonsAirReleaseDelays()");
  // The delay grows with the place in the list: 0.4 seconds for the first wagon, 1.2 for the
  // third.
  for (size_t i = 0; i < wagons.size(); ++i)
    if (wagons[i] && wagons[i]->_trainAudio) wagons[i]->_trainAudio->airReleaseDelay = 0.4f * static_cast<float>(i + 1);
}

// Drops the wagon at index and all behind it. Working from the tail keeps the remaining indices
// valid: with 5 wagons and index 2, wagons 4, 3 and 2 go in that order, and only wagon 2, where
// the train parts, is disconnected with true. An index out of range does nothing.
void TrainController_v3::DecoupleWagon(int index) {
  if (index < 0 || index >= static_cast<int>(wagons.size())) return;
  for (int j = static_cast<int>(wagons.size()) - 1; j >= index; --j) {
    // Copied first, because erasing destroys the entry; the wagon is already off the list when
    // Disconnect() runs.
    platform::Ref<Wagon_v3> w = wagons[j];
    wagons.erase(wagons.begin() + j);
    if (w) w->Disconnect(j == index);
  }
  UpdateDoorController();
  CalculateTrainWeight();
}

void TrainController_v3::DecoupleLastWagon() {
  if (!wagons.empty()) DecoupleWagon(static_cast<int>(wagons.size()) - 1);
}

void TrainController_v3::CalculateWagonsPositions() {
  // The wagons are lined up from the rear coupler, so without it there is no starting point.
  if (!backJoint) {
    platform::log::warning("Locomotive rear coupler cannot be null");
    return;
  }
  std::vector<IRailwayVehicle*> list;
  for (auto& w : wagons)
    if (w) list.push_back(w.get());
  TrainPhysics::CalculateWagonsPositions(&transform(), &list, &backJoint->transform());
}

void TrainController_v3::CalculateWagonsPositions(const std::vector<Varnock::Splines::Spline*>&) {
  CalculateWagonsPositions();
}

void TrainController_v3::AssignRoute(Route* newRoute, float t) {
  if (!newRoute || newRoute->Splines().empty() || !newRoute->Splines().front()) return;
  Varnock::Splines::Spline* spline = newRoute->Splines().front().get();
  const Vec3 p = spline->GetPoint(t);
  const Vec3 v = spline->GetDirection(t);
  // Switched off while it is moved and on again afterwards, which also makes onEnable() start a
  // new speed sampling routine.
  sceneObject().setActive(false);
  transform().setPosition(p);
  // Looks at a point ahead along the spline, so the position has to be set before this.
  transform().lookAt(p + v);
  sceneObject().setActive(true);
  // Last, because the wagons are placed from the locomotive's new position.
  CalculateWagonsPositions();
}

// ---- properties and small operations ----

void TrainController_v3::AccelerationRate(float v) { accelerationRate = std::fabs(v); }
// Rates are kept as sizes, so -3 is stored as 3.
void TrainController_v3::BrakingDecelerationRate(float v) { brakingDecelerationRate = std::fabs(v); }
void TrainController_v3::InertiaDecelerationRate(float v) { inertiaDecelerationRate = std::fabs(v); }

// Returns the limited value and stores nothing. The sign is dropped and the cap depends on the
// unit: -200 gives 150 in km/h and 65 in mph.
float TrainController_v3::EnforceSpeedLimit(float speedLimit) const {
  const float cap = speedUnit == SpeedUnits::mph ? GeneralSettings::MaxSpeedMph : GeneralSettings::MaxSpeedKph;
  return std::min(std::fabs(speedLimit), cap);
}

std::vector<TrainWheel_v3*> TrainController_v3::Wheels() const { return livePointers(wheelsScripts); }
void TrainController_v3::Wheels(const std::vector<TrainWheel_v3*>& v) { wheelsScripts.assign(v.begin(), v.end()); }

ITrainDoorsController* TrainController_v3::DoorsController() {
  return findDoorsController(sceneObject(), _doorController);
}

void TrainController_v3::UpdateDoorController() {
  // Uses the controller found earlier and does not search again; if there is none, the cast gives
  // null and nothing happens.
  if (auto* doors = dynamic_cast<ITrainDoorsController*>(_doorController.get())) doors->UpdateWagonsDoorsControllers();
}

void TrainController_v3::ToggleLights() {
  toggleLights(externalLights);
  for (auto& w : wagons)
    if (w) w->ToggleLights();
}

void TrainController_v3::ToggleInternalLights() {
  toggleLights(internalLights);
  for (auto& w : wagons)
    if (w) w->ToggleInternalLights();
}

void TrainController_v3::Honk() {
  // The sound object exists only after onCreate(), so an earlier call is ignored.
  if (_trainAudio) _trainAudio->Honk();
}

void TrainController_v3::ToogleBell() { toggleBell(_trainAudio.get(), bell.get()); }

int TrainController_v3::LocalDirection() const { return travelDirection(transform(), _rigidbody.get()); }

// ---- registration ----

void TrainController_v3::describe(platform::TypeBuilder<TrainController_v3>& t) {
  using T = TrainController_v3;
  // Content refers to fields and operations by these strings, so they must keep their exact
  // spelling, odd ones included. The cast at the end picks the CalculateWagonsPositions overload
  // that takes no arguments.
  t.field("enginesOn", &T::enginesOn)
      .field("maxSpeed", &T::maxSpeed)
      .field("speedUnit", &T::speedUnit)
      .field("acceleration", &T::acceleration)
      .field("automaticBrakes", &T::automaticBrakes)
      .field("brake", &T::brake)
      .field("emergencyBrakes", &T::emergencyBrakes)
      .field("accelerationRate", &T::accelerationRate)
      .field("brakingDecelerationRate", &T::brakingDecelerationRate)
      .field("inertiaDecelerationRate", &T::inertiaDecelerationRate)
      .field("wheelsScripts", &T::wheelsScripts)
      .field("sensors", &T::sensors)
      .field("wagons", &T::wagons)
      .field("externalLights", &T::externalLights)
      .field("internalLights", &T::internalLights)
      .field("hornSFX", &T::hornSFX)
      .field("bellSFX", &T::bellSFX)
      .field("engineSFX", &T::engineSFX)
      .field("wheelsBachgroundSFX", &T::wheelsBachgroundSFX)
      .field("wheelsSFX", &T::wheelsSFX)
      .field("brakesSFX", &T::brakesSFX)
      .field("airReleaseSFX", &T::airReleaseSFX)
      .field("idleEnginePitch", &T::idleEnginePitch)
      .field("maxEnginePitch", &T::maxEnginePitch)
      .field("minWheelsPitch", &T::minWheelsPitch)
      .field("maxWheelsPitch", &T::maxWheelsPitch)
      .field("enableSmoke", &T::enableSmoke)
      .field("enableBrakingSparks", &T::enableBrakingSparks)
      .field("minSmokeEmission", &T::minSmokeEmission)
      .field("maxSmokeEmission", &T::maxSmokeEmission)
      .field("smokeParticles", &T::smokeParticles)
      .field("brakingSparksParticles", &T::brakingSparksParticles)
      .field("frontJoint", &T::frontJoint)
      .field("backJoint", &T::backJoint)
      .field("bell", &T::bell)
      .field("HPT", &T::HPT)
      .field("bogie_front", &T::bogie_front)
      .field("bogie_back", &T::bogie_back)
      .field("isPlayer", &T::isPlayer)
      .field("masterLocomotive", &T::masterLocomotive)
      .field("trainWeight", &T::trainWeight)
      .field("trainPower", &T::trainPower)
      .field("locomotiveFans", &T::locomotiveFans)
      .field("locomotiveFansSpeed", &T::locomotiveFansSpeed)
      .field("locomotiveFansDelay", &T::locomotiveFansDelay)
      .op("ToggleEngine", &T::ToggleEngine)
      .op("ToggleEmergencyBrakes", &T::ToggleEmergencyBrakes)
      .op("ToggleLights", &T::ToggleLights)
      .op("ToggleInternalLights", &T::ToggleInternalLights)
      .op("Honk", &T::Honk)
      .op("ToogleBell", &T::ToogleBell)
      .op("SetAcceleration", &T::SetAcceleration)
      .op("SetBrakes", &T::SetBrakes)
      .op("SetHorsePower", &T::SetHorsePower)
      .op("DecoupleWagon", &T::DecoupleWagon)
      .op("DecoupleFirstWagon", &T::DecoupleFirstWagon)
      .op("DecoupleLastWagon", &T::DecoupleLastWagon)
      .op("SetVolacityToZero", &T::SetVolacityToZero)
      .op("UpdateDoorController", &T::UpdateDoorController)
      .op("RemoveAllWagons", &T::RemoveAllWagons)
      .op("CalculateTrainWeight", &T::CalculateTrainWeight)
      .op("CalculateWagonsPositions", static_cast<void (T::*)()>(&T::CalculateWagonsPositions));
}

void TrainController_v3::FrontJoint(Body* v) { frontJoint.reset(v); }
void TrainController_v3::BackJoint(Body* v) { backJoint.reset(v); }

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainController_v3;
PLATFORM_REGISTER(TrainController_v3);
