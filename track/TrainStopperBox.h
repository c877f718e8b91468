#pragma once
// A buffer stop: halts the train that runs into it and forbids driving on in the direction it came
// from until the object that entered last has left again.
#include "platform/core/Core.h"

class TrainStopperBox : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> enteredTrain;  // the last object tagged "Train" that entered

  void onTriggerEnter(const platform::TriggerContact& contact) override;
  void onTriggerLeave(const platform::TriggerContact& contact) override;

  static void describe(platform::TypeBuilder<TrainStopperBox>& b) {
    b.field("enteredTrain", &TrainStopperBox::enteredTrain);
  }
};
