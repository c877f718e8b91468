/*
 * Handles an entry in a fixed order: read the throttle, perhaps reverse it, decide on a stop, then
 * tell the doors the platform side. Reversing needs just a locomotive, while the stop and the
 * doors also need a station controller on the same object. The platform side is set even when the
 * stop mode lets the train pass.
 */
#include "track/StationStopTrigger.h"

#include "train/ILocomotive.h"
#include "train/Probability.h"

namespace Varnock::RailroadSystem {

void StationStopTrigger::describe(platform::TypeBuilder<StationStopTrigger>& b) {
  using T = StationStopTrigger;
  b.field("_stopMode", &T::_stopMode)
      .field("_stationDoorDirection", &T::_stationDoorDirection)
      .field("_stationBehaviour", &T::_stationBehaviour)
      .field("_stopTimeout", &T::_stopTimeout)
      .field("_randomStopProbability", &T::_randomStopProbability)
      .field("_turnOffEngines", &T::_turnOffEngines)
      .field("_reverseTrainDirection", &T::_reverseTrainDirection)
      .field("_reverseDirectionMode", &T::_reverseDirectionMode)
      .field("_alreadyStopped", &T::_alreadyStopped);
}
PLATFORM_REGISTER(StationStopTrigger);

void StationStopTrigger::onTriggerEnter(const platform::TriggerContact& contact) {
  if (!contact.other) return;
  platform::SceneObject& entering = *contact.other;
  ILocomotive* loco = entering.getComponent<ILocomotive>();
  // Taken before the reversal, so the directional stop modes judge how the train arrived. A
  // throttle of 0.5 may be -0.5 by the time of the switch below, yet OnlyIfMovingForward still
  // stops the train.
  const float a = loco ? loco->Acceleration() : 0.0f;
  if (loco && _reverseTrainDirection) {
    bool reverse = false;
    switch (_reverseDirectionMode) {
      case ReverseDirectionMode::Always: reverse = true; break;
      case ReverseDirectionMode::OnlyIfMovingForward: reverse = loco->Acceleration() > 0; break;
      case ReverseDirectionMode::OnlyIfMovingBackwards: reverse = loco->Acceleration() < 0; break;
    }
    if (reverse) loco->Acceleration(-loco->Acceleration());
  }
  auto* station = entering.getComponent<TrainStationController>();
  if (!station) return;
  bool stop = false;
  switch (_stopMode) {
    case StopMode::Always: stop = true; break;
    case StopMode::Once:
      stop = !_alreadyStopped;
      // Reached only by objects with a station controller, so others entering do not use up the
      // single stop.
      _alreadyStopped = true;
      break;
    case StopMode::Random: stop = Probability::RandomEvent(_randomStopProbability); break;
    case StopMode::OnlyIfMovingForward: stop = a > 0; break;
    case StopMode::OnlyIfMovingBackwards: stop = a < 0; break;
  }
  if (stop) station->StopAtStation(_stationBehaviour, _stopTimeout, _turnOffEngines);
  if (auto* doors = entering.getComponent<ITrainDoorsController>()) doors->StationDoorDirection(_stationDoorDirection);
}

}  // namespace Varnock::RailroadSystem
