#pragma once
// A destination marker for mission content: carries a mission, a step and an event list, and
// looks at what stays inside it without acting on it yet.
#include "platform/core/Core.h"

class TrainDestinationPos : public platform::Component {
 public:
  bool tagLocomotive = true;
  bool tagTrain = false;
  platform::Ref<platform::Component> myTask;  // the mission (its Task component) it belongs to
  int myStep = 0;
  platform::EventList actions;

  void onTriggerStay(const platform::TriggerContact& contact) override;

  static void describe(platform::TypeBuilder<TrainDestinationPos>& b) {
    b.field("tagLocomotive", &TrainDestinationPos::tagLocomotive)
        .field("tagTrain", &TrainDestinationPos::tagTrain)
        .field("myTask", &TrainDestinationPos::myTask)
        .field("myStep", &TrainDestinationPos::myStep)
        .field("actions", &TrainDestinationPos::actions);
  }
};
