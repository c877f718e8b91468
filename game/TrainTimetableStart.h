#pragma once
// Puts a station-stopping train into service: once its wagons have coupled at the start, it does
// its first station stop where it stands and then leaves with the given throttle.
#include "platform/core/Core.h"

class TrainTimetableStart : public platform::Component {
 public:
  float throttle = 0.5f;     // the direction and throttle it leaves with
  float delay = 1.0f;        // seconds after the scene starts, once its coupling has settled
  float stopTimeout = 12.0f;
  int doorSide = 0;  // the platform side of the first stop (StationDoorDirection)

  void Depart();
  void onStart() override { invoke("Depart", delay); }

  static void describe(platform::TypeBuilder<TrainTimetableStart>& b);
};
