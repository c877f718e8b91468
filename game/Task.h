#pragma once
// One service: the trains it places and the steps it runs. Steps advance only when content calls
// NextStep; finishing or failing is a matter of which panel content shows.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "platform/render/Texture.h"
#include "platform/vcam/CameraBlend.h"

namespace Varnock::RailroadSystem {
class TrainController_v3;
}
class TaskVoiceOver;

// One train to place when the service starts.
struct trainSpawn {
  platform::Template obj;   // may be empty: skipped
  bool isMainLoco = false;  // its locomotive goes to the driver panel

  static void describe(platform::TypeBuilder<trainSpawn>& t);
};

// Calls fired once, a delay after the step (or trigger) that started them.
struct LateAction {
  float delay = 2.0f;
  platform::EventList actions;

  static void describe(platform::TypeBuilder<LateAction>& t);
};

struct TaskStep {
  int taskActionID = -1;  // index into the running service's TaskActions; negative: none
  platform::Ref<TaskVoiceOver> voiceOver;
  platform::Ref<Varnock::RailroadSystem::TrainController_v3> mainLoco;
  platform::vcam::CameraBlend camBlend;
  platform::EventList actions;
  std::vector<LateAction> lateActions;

  static void describe(platform::TypeBuilder<TaskStep>& t);
};

class Task : public platform::Component {
 public:
  std::string t_title;
  std::string t_description;
  std::shared_ptr<platform::render::Texture> t_image;
  std::vector<trainSpawn> spawns;
  int currentStep = 0;  // stored with the template: a fresh copy starts here
  std::vector<TaskStep> steps;

  // steps[currentStep], or null (with an error logged) when currentStep is outside the list.
  TaskStep* CurrentStep();

  void DoTask();
  void DoStep();
  void NextStep();
  // The calls are copied into the routine, so it fires what the step held when it started.
  platform::Routine DoLateAction(platform::EventList _actions, float _delay);
  void TaskFinish();
  void TaskFailure();
  void DoTaskAction(int _taskActionID);
  void EnableControllUI(bool _enable);

  static void describe(platform::TypeBuilder<Task>& t);
};
