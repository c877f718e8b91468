/*
 * Runs a wagon that takes its speed from the master and the throttle for its sound from the
 * locomotive. Connect and Disconnect keep three things in step: the _locomotive reference, the
 * follower's master and the locomotive's chain. Placing the wagon on the route is left to the base
 * class; onFrame only drives wheels and sound.
 */
#include "spline_trains/SplineBasedWagon.h"

#include <algorithm>
#include <cmath>

#include "spline_trains/SplineBasedLocomotive.h"
#include "spline_trains/SplineBasedTrainCarCoupler.h"
#include "train/Speed.h"
#include "train/TrainPhysics.h"
#include "train/TrainWheel_v3.h"

namespace Varnock::RailroadSystem {

void SplineBasedWagon::onCreate() {
  LinkedSplineFollower::onCreate();
  SFX sfx;
  sfx.wheelsSFX = _wheelsSFX;
  sfx.wagonConnectionSFX = _wagonConnectionSFX;
  sfx.minWheelsPitch = _minWheelsPitch;
  sfx.maxWheelsPitch = _maxWheelsPitch;
  _trainAudio = std::make_unique<TrainAudio>(sfx);
  RecalculateOffset();
}

void SplineBasedWagon::onFrame() {
  // A loose wagon has no master, so its wheels are updated with speed 0.
  const float v = _master ? _master->GetConvertedSpeedUnit() : 0.0f;
  std::vector<TrainWheel_v3*> wheels;
  for (auto& w : _wheelsScripts)
    if (w) wheels.push_back(w.get());
  TrainPhysics::UpdateWheels(wheels, 0, v);
  if (_locomotive && _trainAudio)
    _trainAudio->UpdateSFX(Speed::Convert_MPS_To_KPH(v), 0, false, false, _locomotive->_acceleration);
}

// Joins the locomotive touched, or the one the touched wagon already belongs to; a touch between
// two loose wagons joins nothing.
void SplineBasedWagon::Connect(SplineBasedTrainCarCoupler*, SplineBasedTrainCarCoupler* other, bool playSFX) {
  if (_coupling != WagonCoupling::Enabled || !other) return;
  if (other->IsLocomotive() && other->Locomotive()) _locomotive.reset(other->Locomotive());
  else if (other->IsWagon() && other->Wagon() && other->Wagon() != this && other->Wagon()->IsConected())
    _locomotive.reset(other->Wagon()->Locomotive());
  Master(_locomotive.get());
  SplineBasedLocomotive* loco = _locomotive.get();
  if (!loco) return;
  // The wagon takes over the train's setting for what happens past the route's end.
  FollowerBehaviour(loco->linkedFollowersBehaviour);
  auto& chain = loco->linkedFollowers;
  // Contacts can repeat while the wagon is coupled, so it is added only once, at the tail.
  if (std::none_of(chain.begin(), chain.end(), [&](auto& f) { return f.get() == this; })) chain.emplace_back(this);
  if (playSFX && _trainAudio) _trainAudio->PlayConnectionSFX();
  loco->UpdateDoorController();
}

void SplineBasedWagon::Disconnect() {
  // The chain entry goes first, while _locomotive still says which chain to search.
  if (SplineBasedLocomotive* loco = _locomotive.get()) {
    auto& chain = loco->linkedFollowers;
    chain.erase(std::remove_if(chain.begin(), chain.end(), [&](auto& f) { return f.get() == this; }), chain.end());
  }
  _locomotive.reset();
  Master(nullptr);
  if (_trainAudio) _trainAudio->PlayConnectionSFX();
  // Switched off because the couplers may still touch and the wagon could rejoin at once. With
  // recoupling allowed it is switched on again after the timeout, whose sign is dropped: -2 counts
  // as 2.
  _coupling = WagonCoupling::Disabled;
  if (_decouplingSettings == WagonDecouplingSettings::AllowRecoupling)
    invoke("ReenabledCoupling", std::fabs(_recouplingTimeout));
}

void SplineBasedWagon::RecalculateOffset() {
  // Only with both couplers: a wagon without them keeps the span set in content.
  if (!_frontJoint || !_backJoint) return;
  const float d = CouplersDistance();
  // A zero span would leave no distance to the vehicle ahead, so the old value stays.
  if (d != 0.0f) followingOffset = d;
}

int SplineBasedWagon::LocalDirection() const { return _locomotive ? _locomotive->LocalDirection() : 0; }

std::vector<TrainWheel_v3*> SplineBasedWagon::Wheels() const { return livePointers(_wheelsScripts); }
void SplineBasedWagon::Wheels(const std::vector<TrainWheel_v3*>& v) { _wheelsScripts.assign(v.begin(), v.end()); }

void SplineBasedWagon::describe(platform::TypeBuilder<SplineBasedWagon>& b) {
  using W = SplineBasedWagon;
  describeLinked(b);
  b.field("_locomotive", &W::_locomotive)
      .field("_wheelsScripts", &W::_wheelsScripts)
      .field("_wheelsSFX", &W::_wheelsSFX)
      .field("_wagonConnectionSFX", &W::_wagonConnectionSFX)
      .field("_minWheelsPitch", &W::_minWheelsPitch)
      .field("_maxWheelsPitch", &W::_maxWheelsPitch)
      .field("_externalLights", &W::_externalLights)
      .field("_internalLights", &W::_internalLights)
      .field("_backJoint", &W::_backJoint)
      .field("_frontJoint", &W::_frontJoint)
      .field("_coupling", &W::_coupling)
      .field("_decouplingSettings", &W::_decouplingSettings)
      .field("_recouplingTimeout", &W::_recouplingTimeout);
  // The ReenabledCoupling name matches the one Disconnect passes to invoke; change both together.
  b.op("Disconnect", &W::Disconnect)
      .op("ReenabledCoupling", &W::ReenabledCoupling)
      .op("RecalculateOffset", &W::RecalculateOffset)
      .op("ToggleLights", &W::ToggleLights)
      .op("ToggleInternalLights", &W::ToggleInternalLights);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::SplineBasedWagon;
PLATFORM_REGISTER(SplineBasedWagon);
