/*
 * Begins the train's service with a station stop on the spot: door side first, then engines and
 * throttle, then the stop itself. The calls go to other components on the same object; the
 * locomotive and station controller are required, the doors optional.
 */
#include "game/TrainTimetableStart.h"

#include "track/ITrainDoorsController.h"
#include "track/TrainStationController.h"
#include "train/ILocomotive.h"

void TrainTimetableStart::describe(platform::TypeBuilder<TrainTimetableStart>& b) {
  b.field("throttle", &TrainTimetableStart::throttle)
      .field("delay", &TrainTimetableStart::delay)
      .field("stopTimeout", &TrainTimetableStart::stopTimeout)
      .field("doorSide", &TrainTimetableStart::doorSide);
  // onStart schedules this method by the string "Depart", so the two names must stay equal.
  b.op("Depart", &TrainTimetableStart::Depart);
}
PLATFORM_REGISTER(TrainTimetableStart);

void TrainTimetableStart::Depart() {
  using namespace Varnock::RailroadSystem;
  auto* loco = getComponent<ILocomotive>();
  auto* station = getComponent<TrainStationController>();
  if (!loco || !station) {
    platform::log::warning(name() + ": a timetable start needs a locomotive and a station controller on its object");
    return;
  }
  if (auto* doors = getComponent<ITrainDoorsController>())
    doors->StationDoorDirection(static_cast<StationDoorDirection>(doorSide));
  // The stop records the throttle it finds as the one to leave with.
  loco->EnginesOn(true);
  loco->Acceleration(throttle);
  station->StopAtStation(StationBehaviour::LeaveAfterTime, stopTimeout, false);
}
