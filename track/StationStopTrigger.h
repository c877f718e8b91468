/*
 * Holds the settings of one station, which the trigger handler reads afresh at each entry, so a
 * change made through a setter counts from the next entry on. The setters store values as given,
 * without range checks. Of all the fields, the handler itself writes only _alreadyStopped.
 */
#pragma once
// A station on the track: a trigger volume that may stop an entering locomotive through its
// station controller, may reverse its throttle, and tells its doors which side the platform is on.
#include "platform/core/Core.h"
#include "track/ITrainDoorsController.h"
#include "track/ReverseDirectionZone.h"
#include "track/TrainStationController.h"

namespace Varnock::RailroadSystem {

// The two directional modes go by the sign of the throttle on entry, so a throttle of zero stops
// under neither.
enum class StopMode { Always = 0, Once = 1, Random = 2, OnlyIfMovingForward = 3, OnlyIfMovingBackwards = 4 };

class StationStopTrigger : public platform::Component {
 public:
  // Types are spelled out in full because the accessors below share their names and hide them
  // inside the class. The short form still works before `::`, where lookup ignores functions.
  Varnock::RailroadSystem::StopMode _stopMode = StopMode::Always;
  Varnock::RailroadSystem::StationDoorDirection _stationDoorDirection = StationDoorDirection::BothSides;
  Varnock::RailroadSystem::StationBehaviour _stationBehaviour = StationBehaviour::LeaveAfterTime;
  float _stopTimeout = 10;
  // Read only in Random mode.
  int _randomStopProbability = 50;
  bool _turnOffEngines = false;
  bool _reverseTrainDirection = false;
  // Has no effect unless _reverseTrainDirection is set.
  Varnock::RailroadSystem::ReverseDirectionMode _reverseDirectionMode = ReverseDirectionMode::Always;
  // Set by the first qualifying entry in Once mode and never cleared by this class. It is also a
  // content field, so a Once station stored with true lets even its first train pass.
  bool _alreadyStopped = false;

  Varnock::RailroadSystem::StopMode StopMode() const { return _stopMode; }
  void StopMode(Varnock::RailroadSystem::StopMode v) { _stopMode = v; }
  Varnock::RailroadSystem::StationDoorDirection StationDoorDirection() const { return _stationDoorDirection; }
  void StationDoorDirection(Varnock::RailroadSystem::StationDoorDirection v) { _stationDoorDirection = v; }
  Varnock::RailroadSystem::StationBehaviour StationBehaviour() const { return _stationBehaviour; }
  void StationBehaviour(Varnock::RailroadSystem::StationBehaviour v) { _stationBehaviour = v; }
  float StopTimeout() const { return _stopTimeout; }
  void StopTimeout(float v) { _stopTimeout = v; }
  int RandomStopProbability() const { return _randomStopProbability; }
  void RandomStopProbability(int v) { _randomStopProbability = v; }
  bool TurnOffEngines() const { return _turnOffEngines; }
  void TurnOffEngines(bool v) { _turnOffEngines = v; }
  bool ReverseTrainDirection() const { return _reverseTrainDirection; }
  void ReverseTrainDirection(bool v) { _reverseTrainDirection = v; }
  Varnock::RailroadSystem::ReverseDirectionMode ReverseDirectionMode() const { return _reverseDirectionMode; }
  void ReverseDirectionMode(Varnock::RailroadSystem::ReverseDirectionMode v) { _reverseDirectionMode = v; }

  void onTriggerEnter(const platform::TriggerContact& contact) override;

  static void describe(platform::TypeBuilder<StationStopTrigger>& b);
};

}  // namespace Varnock::RailroadSystem
