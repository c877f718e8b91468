#pragma once
// Sits on a locomotive: brakes it to a standstill at a station, then runs the timed stop (after
// stopping, leave warning, before leaving, leave) and drives on with the throttle it came in with.
#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {

class ILocomotive;

enum class StationBehaviour { LeaveAfterTime = 0, StopForever = 1 };

class TrainStationController : public platform::Component {
 public:
  float leaveWarningTime = 3;
  float onAfterStoppingEventTime = 1;
  float onBeforeLeavingEventTime = 1;
  platform::Ref<platform::Component> _locomotive;  // the ILocomotive on this object
  Varnock::RailroadSystem::StationBehaviour _stationBehaviour = StationBehaviour::LeaveAfterTime;
  bool _turnOffEngines = false;
  bool _stopping = false;
  float _stopTimeout = 0;
  float _lastDirection = 0;
  platform::EventList onBrakesActivation, onStop, onAfterStopping, onLeaveWarning, onBeforeLeaving, onLeave;

  void StopAtStation(Varnock::RailroadSystem::StationBehaviour behaviour, float stopTimeout, bool turnOffEngines);
  void Stop();
  void AfterStopping();
  void LeaveWarning();
  void BeforeLeaving();
  void Leave();

  ILocomotive* Locomotive();

  void onStart() override;
  void onFrame() override;

  static void describe(platform::TypeBuilder<TrainStationController>& b);
};

}  // namespace Varnock::RailroadSystem
