/*
 * Turns throttle and brake settings into a signed speed each frame, lets the spline follower move
 * by it, and then feeds the result to sound, particles and wheels. The wagons are read from the
 * follower's chain whenever they are needed, so lights, decoupling and layout work on the current
 * train. The end-of-route handlers change the speed state that the next frame starts from. A route
 * change swaps splines, sampled points and indices together.
 */
#include "spline_trains/SplineBasedLocomotive.h"

#include <algorithm>
#include <cmath>

#include "spline_trains/SplineBasedWagon.h"
#include "track/ITrainDoorsController.h"
#include "track/Route.h"
#include "train/Speed.h"
#include "train/TrainPhysics.h"
#include "train/TrainWheel_v3.h"

namespace Varnock::RailroadSystem {

using Varnock::Splines::SplineFollowerSpeedUnit;

void SplineBasedLocomotive::onCreate() {
  _currentSpeed = 0;
  _currentMaxSpeed = _maxSpeed;
  speed = 0;
  speedUnit = _speedUnit == SpeedUnits::mph ? SplineFollowerSpeedUnit::mph : SplineFollowerSpeedUnit::kph;
  findDoorsController(sceneObject(), _doorController);
  // The sound set is filled once from the fields, so sources and pitches must be assigned before
  // this point.
  SFX sfx;
  sfx.hornSFX = _hornSFX;
  sfx.bellSFX = _bellSFX;
  sfx.engineSFX = _engineSFX;
  sfx.wheelsSFX = _wheelsSFX;
  sfx.brakesSFX = _brakesSFX;
  sfx.idleEnginePitch = _idleEnginePitch;
  sfx.maxEnginePitch = _maxEnginePitch;
  sfx.minWheelsPitch = _minWheelsPitch;
  sfx.maxWheelsPitch = _maxWheelsPitch;
  _trainAudio = std::make_unique<TrainAudio>(sfx);
  _trainParticles = makeTrainParticles(_smokeParticles, _brakingSparksParticles, _minSmokeEmission, _maxSmokeEmission);
  // Runs before the base's onCreate, so the follower starts with the coupler distance as its
  // spacing.
  RecalculateOffset();
  SplineFollower::onCreate();
  // The wagons listed with the locomotive in content are coupled to it.
  for (SplineBasedWagon* w : Wagons())
    if (!w->_locomotive) w->_locomotive.reset(this);
}

void SplineBasedLocomotive::onFrame() {
  _currentMaxSpeed = TrainPhysics::CalculateCurrentMaxSpeed(_currentMaxSpeed, _maxSpeed, _accelerationRate,
                                                            _brakingDecelerationRate, _inertiaDecelerationRate);
  // A NaN throttle would otherwise spread into the brake and the speed.
  if (!std::isfinite(_acceleration)) _acceleration = 0;
  // Easing the throttle applies the brake by the same amount: 0.25 or -0.25 gives 0.75, and full
  // throttle releases it.
  if (_automaticBrakes) _brake = 1.0f - std::fabs(_acceleration);
  if (!_enginesOn && _automaticBrakes) _brake = 1;
  // Comes last so that it wins over both brake rules. The throttle itself is cleared, so releasing
  // the emergency brake does not bring back the old setting.
  if (_emergencyBrakes) {
    _acceleration = 0;
    _brake = 1;
  }
  TrainPhysics::SpeedControl_SplineBased(_enginesOn, _currentMaxSpeed, _acceleration, _brake, _accelerationRate,
                                         _brakingDecelerationRate, _inertiaDecelerationRate, _currentSpeed,
                                         _currentSpeed, _targetSpeed, _targetSpeed);
  if (!std::isfinite(_currentSpeed)) _currentSpeed = _targetSpeed = 0;
  // FrameStep moves by the follower's speed, so the new value must be copied first.
  speed = _currentSpeed;
  FrameStep();
  float v = GetConvertedSpeedUnit();
  // Without a route the speed is dropped each frame, so it cannot build up while the train has
  // nowhere to go.
  if (splines.empty()) {
    v = 0;
    _currentSpeed = 0;
  }
  // The sound set reads km/h whatever unit the locomotive drives in.
  if (_trainAudio) _trainAudio->UpdateSFX(Speed_KPH(), _brake, _enginesOn, false, _acceleration);
  if (_trainParticles)
    _trainParticles->UpdateVFX(v, _acceleration, _brake, _enginesOn, _enableSmoke, _enableBrakingSparks,
                               LocalDirection());
  TrainPhysics::UpdateWheels(livePointers(_wheelsScripts), _brake, v);
}

float SplineBasedLocomotive::Speed_KPH() const { return Speed::Convert_MPS_To_KPH(GetConvertedSpeedUnit()); }
float SplineBasedLocomotive::Speed_MPH() const { return Speed::Convert_MPS_To_MPH(GetConvertedSpeedUnit()); }

// Takes the sign from the follower's speed, which onFrame copies from _currentSpeed; a non-finite
// speed counts as standing.
int SplineBasedLocomotive::LocalDirection() const {
  if (!std::isfinite(speed)) return 0;
  return speed > 0 ? 1 : (speed < 0 ? -1 : 0);
}

std::vector<TrainWheel_v3*> SplineBasedLocomotive::Wheels() const { return livePointers(_wheelsScripts); }
void SplineBasedLocomotive::Wheels(const std::vector<TrainWheel_v3*>& v) { _wheelsScripts.assign(v.begin(), v.end()); }

ITrainDoorsController* SplineBasedLocomotive::DoorsController() {
  return findDoorsController(sceneObject(), _doorController);
}

void SplineBasedLocomotive::UpdateDoorController() {
  if (auto* doors = dynamic_cast<ITrainDoorsController*>(_doorController.get())) doors->UpdateWagonsDoorsControllers();
}

// Built anew on each call from the chain, skipping empty links and followers that are not wagons.
// An index into this list can therefore differ from one into linkedFollowers.
std::vector<SplineBasedWagon*> SplineBasedLocomotive::Wagons() const {
  std::vector<SplineBasedWagon*> out;
  for (auto& f : linkedFollowers)
    if (auto* w = dynamic_cast<SplineBasedWagon*>(f.get())) out.push_back(w);
  return out;
}

std::vector<platform::SceneObject*> SplineBasedLocomotive::ConnectedWagons() const {
  std::vector<platform::SceneObject*> out;
  for (auto& f : linkedFollowers)
    if (f) out.push_back(&f->sceneObject());
  return out;
}

void SplineBasedLocomotive::ToggleLights() {
  toggleLights(_externalLights);
  for (SplineBasedWagon* w : Wagons()) w->ToggleLights();
}

void SplineBasedLocomotive::ToggleInternalLights() {
  toggleLights(_internalLights);
  for (SplineBasedWagon* w : Wagons()) w->ToggleInternalLights();
}

void SplineBasedLocomotive::Honk() {
  if (_trainAudio) _trainAudio->Honk();
}

void SplineBasedLocomotive::ToogleBell() { toggleBell(_trainAudio.get(), _bell.get()); }

void SplineBasedLocomotive::AddWagons(const std::vector<platform::SceneObject*>& newWagons) {
  // Joins the chain only, in the given order; null objects and objects without a wagon component
  // are passed over.
  for (platform::SceneObject* o : newWagons)
    if (o)
      if (auto* w = o->getComponent<SplineBasedWagon>()) linkedFollowers.emplace_back(w);
}

void SplineBasedLocomotive::CalculateWagonsPositions() {
  // The locomotive goes first because the wagons are laid out from its transform and rear coupler.
  MoveToStartPosition();
  if (!_backJoint) {
    platform::log::warning("Locomotive rear coupler cannot be null");
    return;
  }
  std::vector<IRailwayVehicle*> wagons;
  for (SplineBasedWagon* w : Wagons()) wagons.push_back(w);
  TrainPhysics::CalculateWagonsPositions(&transform(), &wagons, &_backJoint->transform());
}

// Frees the wagon at index and all behind it, tail first: of four wagons, index 1 leaves only
// wagon 0. A negative index frees all, one past the end none, and nothing happens while running
// backwards.
void SplineBasedLocomotive::DecoupleWagon(int index) {
  if (LocalDirection() < 0 || linkedFollowers.empty()) return;
  // A separate list, because Disconnect erases from linkedFollowers while the loop runs.
  const auto wagons = Wagons();
  for (int i = static_cast<int>(wagons.size()) - 1; i >= std::max(0, index); --i) wagons[static_cast<size_t>(i)]->Disconnect();
  UpdateDoorController();
}

void SplineBasedLocomotive::DecoupleLastWagon() {
  const auto wagons = Wagons();
  if (!wagons.empty()) DecoupleWagon(static_cast<int>(wagons.size()) - 1);
}

// A coupler at local z -6.5 gives an offset of 6.5; with no coupler, or one at zero, the present
// offset stays.
void SplineBasedLocomotive::RecalculateOffset() {
  if (_backJoint && _backJoint->transform().localPosition().z != 0.0f)
    followersOffset = std::fabs(_backJoint->transform().localPosition().z);
}

// Throttle and speed turn together: 0.5 and 40 become -0.5 and -40. Flipping one alone would set
// the throttle against the motion.
void SplineBasedLocomotive::OnBackAndForward() {
  _acceleration = -_acceleration;
  _currentSpeed = -_currentSpeed;
  _onReachedEndOfRoute.fire();
}

void SplineBasedLocomotive::OnLoop() { _onReachedEndOfRoute.fire(); }

void SplineBasedLocomotive::OnStopAtTheEnd() {
  _enginesOn = false;
  _currentSpeed = 0;
  _onReachedEndOfRoute.fire();
}

void SplineBasedLocomotive::AssignRoute(Route* newRoute, float t) {
  // The fraction becomes a percentage, 0.25 giving 25, and is stored before ChangeRoute, which
  // outside play moves the train to its start at once.
  customStartPosition = (std::isfinite(t) ? t : 0.0f) * 100.0f;
  ChangeRoute(newRoute);
}

// Swaps only the spline list; a null route leaves it empty, and the sampled points are left to
// ChangeRoute.
void SplineBasedLocomotive::ApplyRoute(Route* newRoute) {
  splines.clear();
  if (newRoute) splines = newRoute->Splines();
}

// Outside play the train is set at the start position of the new route. In play it keeps its
// spline if the new route also has it, and takes index 0 otherwise.
void SplineBasedLocomotive::ChangeRoute(Route* newRoute) {
  if (!platform::Engine::current().playing()) {
    ApplyRoute(newRoute);
    MoveToStartPosition();
    return;
  }
  // Read before the swap, since the old index means something only in the old list.
  const int oldCurrent = _currentSplineIndex, oldLast = _lastSplineIndex;
  int found = 0;
  if (!splines.empty() && newRoute && oldCurrent >= 0 && oldCurrent < static_cast<int>(splines.size())) {
    const auto& list = newRoute->Splines();
    const auto it = std::find(list.begin(), list.end(), splines[static_cast<size_t>(oldCurrent)]);
    if (it != list.end()) found = static_cast<int>(it - list.begin());
  }
  ApplyRoute(newRoute);
  // The route manager's sampling, or one made now when the route comes without it.
  if (newRoute && newRoute->NormalizedRoute().size() == splines.size())
  {
    // Taken only when it has one point list per spline, because both lists are read with the same
    // index.
    _normalizedOrientedPoints = newRoute->NormalizedRoute();
    SamplingChanged();
  } else
    NormalizeOrientedPoints();
  if (splines.empty()) {
    _normalizedOrientedPoints.clear();
    SamplingChanged();
    return;
  }
  const int n = static_cast<int>(splines.size());
  _currentSplineIndex = found;
  _lastSplineIndex = found + (oldCurrent - oldLast);
  // An index outside the new list goes to the other end: with three splines, -1 becomes 2 and 3
  // becomes 0.
  if (_lastSplineIndex < 0) _lastSplineIndex = n - 1;
  else if (_lastSplineIndex > n - 1) _lastSplineIndex = 0;
  CalculateCicleDuration();
}

void SplineBasedLocomotive::describe(platform::TypeBuilder<SplineBasedLocomotive>& b) {
  using L = SplineBasedLocomotive;
  describeFollower(b);
  b.field("_enginesOn", &L::_enginesOn)
      .field("_maxSpeed", &L::_maxSpeed)
      .field("_speedUnit", &L::_speedUnit)
      .field("_acceleration", &L::_acceleration)
      .field("_automaticBrakes", &L::_automaticBrakes)
      .field("_brake", &L::_brake)
      .field("_emergencyBrakes", &L::_emergencyBrakes)
      .field("_accelerationRate", &L::_accelerationRate)
      .field("_brakingDecelerationRate", &L::_brakingDecelerationRate)
      .field("_inertiaDecelerationRate", &L::_inertiaDecelerationRate)
      .field("_wheelsScripts", &L::_wheelsScripts)
      .field("_externalLights", &L::_externalLights)
      .field("_internalLights", &L::_internalLights)
      .field("_hornSFX", &L::_hornSFX)
      .field("_bellSFX", &L::_bellSFX)
      .field("_engineSFX", &L::_engineSFX)
      .field("_wheelsSFX", &L::_wheelsSFX)
      .field("_brakesSFX", &L::_brakesSFX)
      .field("_idleEnginePitch", &L::_idleEnginePitch)
      .field("_maxEnginePitch", &L::_maxEnginePitch)
      .field("_minWheelsPitch", &L::_minWheelsPitch)
      .field("_maxWheelsPitch", &L::_maxWheelsPitch)
      .field("_enableSmoke", &L::_enableSmoke)
      .field("_enableBrakingSparks", &L::_enableBrakingSparks)
      .field("_minSmokeEmission", &L::_minSmokeEmission)
      .field("_maxSmokeEmission", &L::_maxSmokeEmission)
      .field("_smokeParticles", &L::_smokeParticles)
      .field("_brakingSparksParticles", &L::_brakingSparksParticles)
      .field("_backJoint", &L::_backJoint)
      .field("_frontJoint", &L::_frontJoint)
      .field("_onReachedEndOfRoute", &L::_onReachedEndOfRoute)
      .field("_visualizeRouteOnEditor", &L::_visualizeRouteOnEditor)
      .field("_bell", &L::_bell);
  // The casts choose the overload without arguments; CalculateWagonsPositions also has one that
  // takes splines.
  b.op("ToggleEngine", &L::ToggleEngine)
      .op("ToggleEmergencyBrakes", &L::ToggleEmergencyBrakes)
      .op("ToggleLights", &L::ToggleLights)
      .op("ToggleInternalLights", &L::ToggleInternalLights)
      .op("Honk", &L::Honk)
      .op("ToogleBell", &L::ToogleBell)
      .op("UpdateDoorController", &L::UpdateDoorController)
      .op("RemoveAllWagons", &L::RemoveAllWagons)
      .op("DecoupleWagon", &L::DecoupleWagon)
      .op("DecoupleFirstWagon", &L::DecoupleFirstWagon)
      .op("DecoupleLastWagon", &L::DecoupleLastWagon)
      .op("RecalculateOffset", &L::RecalculateOffset)
      .op("MoveToStartPosition", static_cast<void (L::*)()>(&L::MoveToStartPosition))
      .op("CalculateWagonsPositions", static_cast<void (L::*)()>(&L::CalculateWagonsPositions));
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::SplineBasedLocomotive;
PLATFORM_REGISTER(SplineBasedLocomotive);
