/*
 * Carries out a station stop as a chain of steps. StopAtStation stores the settings and brakes
 * through Stop, onFrame waits for the standstill, and then AfterStopping, LeaveWarning,
 * BeforeLeaving and Leave follow on timers, each firing its event. With StopForever the chain ends
 * at the standstill. The timed steps are scheduled by name, so the strings given to invoke must
 * match those in describe.
 */
#include "track/TrainStationController.h"

#include <cmath>

#include "train/ILocomotive.h"

namespace Varnock::RailroadSystem {

void TrainStationController::describe(platform::TypeBuilder<TrainStationController>& b) {
  using T = TrainStationController;
  b.field("leaveWarningTime", &T::leaveWarningTime)
      .field("onAfterStoppingEventTime", &T::onAfterStoppingEventTime)
      .field("onBeforeLeavingEventTime", &T::onBeforeLeavingEventTime)
      .field("onBrakesActivation", &T::onBrakesActivation)
      .field("onStop", &T::onStop)
      .field("onAfterStopping", &T::onAfterStopping)
      .field("onLeaveWarning", &T::onLeaveWarning)
      .field("onBeforeLeaving", &T::onBeforeLeaving)
      .field("onLeave", &T::onLeave);
  b.op("Stop", &T::Stop)
      .op("AfterStopping", &T::AfterStopping)
      .op("LeaveWarning", &T::LeaveWarning)
      .op("BeforeLeaving", &T::BeforeLeaving)
      .op("Leave", &T::Leave);
}
PLATFORM_REGISTER(TrainStationController);

ILocomotive* TrainStationController::Locomotive() {
  // The reference is held as a Component, so the interface is reached by a cast each time. An
  // empty reference is looked up again on the next call.
  if (!_locomotive) _locomotive.reset(dynamic_cast<platform::Component*>(getComponent<ILocomotive>()));
  return dynamic_cast<ILocomotive*>(_locomotive.get());
}

void TrainStationController::onStart() { Locomotive(); }

void TrainStationController::StopAtStation(StationBehaviour behaviour, float stopTimeout, bool turnOffEngines) {
  _turnOffEngines = turnOffEngines;
  _stopTimeout = std::fabs(stopTimeout);
  _stationBehaviour = behaviour;
  // A new stop replaces the one under way, with its timed steps.
  cancelInvoke();
  Stop();
}

void TrainStationController::Stop() {
  ILocomotive* loco = Locomotive();
  if (!loco) {
    platform::log::warning(name() + ": no locomotive on this object to stop at the station");
    return;
  }
  // Must be read before the throttle is zeroed, or Leave would restore 0 and the train would not
  // pull away.
  _lastDirection = loco->Acceleration();
  loco->Acceleration(0);
  loco->Brake(1);
  _stopping = true;
  onBrakesActivation.fire();
}

void TrainStationController::onFrame() {
  if (!_stopping) return;
  ILocomotive* loco = Locomotive();
  // Below 0.1 m/s counts as standing. The absolute value matters for a train in reverse: -5 would
  // otherwise pass as stopped.
  if (!loco || std::fabs(loco->Speed_MPS()) > 0.1f) return;
  onStop.fire();
  _stopping = false;
  if (_turnOffEngines) loco->EnginesOn(false);
  if (_stationBehaviour == StationBehaviour::LeaveAfterTime && _stopTimeout >= 0) {
    invoke("AfterStopping", onAfterStoppingEventTime);
    // Both delays count from the standstill, the later ones from the step before. With the default
    // times and a timeout of 10, AfterStopping comes at 1, LeaveWarning at 10, BeforeLeaving at 13
    // and Leave at 14.
    invoke("LeaveWarning", _stopTimeout);
  }
}

void TrainStationController::AfterStopping() { onAfterStopping.fire(); }

void TrainStationController::LeaveWarning() {
  onLeaveWarning.fire();
  invoke("BeforeLeaving", leaveWarningTime);
}

void TrainStationController::BeforeLeaving() {
  onBeforeLeaving.fire();
  invoke("Leave", onBeforeLeavingEventTime);
}

void TrainStationController::Leave() {
  // Keeps onFrame from starting the timed steps if Leave is called while the train is still
  // braking.
  _stopping = false;
  if (ILocomotive* loco = Locomotive()) {
    // Called even when the stop left the engines running.
    loco->EnginesOn(true);
    loco->Acceleration(_lastDirection);
    loco->Brake(0);
  }
  onLeave.fire();
}

}  // namespace Varnock::RailroadSystem
