#pragma once
// A mission trigger volume on the track: fires its event list when the player's train (by tag)
// or every listed target object has been inside it, once or for a short while.
#include <string>
#include <vector>

#include "game/Task.h"
#include "platform/core/Core.h"

class TaskTrigger : public platform::Component {
 public:
  using LateAction = ::LateAction;

  std::string Tag = "Locomotive";
  std::vector<platform::Ref<platform::SceneObject>> targetObjects;
  // The targets not yet seen: the target list itself, so seen targets leave targetObjects.
  std::vector<platform::Ref<platform::SceneObject>>* tempObjs = nullptr;
  bool once = true;
  bool active = true;
  bool actionDone = false;
  float deactiveDelay = 1.0f;
  platform::EventList actions;
  std::vector<LateAction> lateActions;

  void onTriggerEnter(const platform::TriggerContact& contact) override;
  void onTriggerStay(const platform::TriggerContact& contact) override;

  void DoAction();
  platform::Routine DoLateAction(LateAction lateAction);
  platform::Routine Deactive();

  static void describe(platform::TypeBuilder<TaskTrigger>& t);
};
