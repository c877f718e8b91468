#include "game/Task.h"

#include <string>

#include "game/TaskVoiceOver.h"
#include "train/TrainController_v3.h"

using namespace platform;

void trainSpawn::describe(TypeBuilder<trainSpawn>& t) {
  t.field("obj", &trainSpawn::obj).field("isMainLoco", &trainSpawn::isMainLoco);
}

void LateAction::describe(TypeBuilder<LateAction>& t) {
  t.field("delay", &LateAction::delay).field("actions", &LateAction::actions);
}

void TaskStep::describe(TypeBuilder<TaskStep>& t) {
  t.field("taskActionID", &TaskStep::taskActionID)
      .field("voiceOver", &TaskStep::voiceOver)
      .field("mainLoco", &TaskStep::mainLoco)
      .field("camBlend", &TaskStep::camBlend)
      .field("actions", &TaskStep::actions)
      .field("lateActions", &TaskStep::lateActions);
}

TaskStep* Task::CurrentStep() {
  if (currentStep < 0 || currentStep >= static_cast<int>(steps.size())) {
    log::error(name() + ": Task has no step " + std::to_string(currentStep) + " (it has " +
               std::to_string(steps.size()) + ")");
    return nullptr;
  }
  return &steps[currentStep];
}

void Task::describe(TypeBuilder<Task>& t) {
  t.field("t_title", &Task::t_title)
      .field("t_description", &Task::t_description)
      .field("t_image", &Task::t_image)
      .field("spawns", &Task::spawns)
      .field("currentStep", &Task::currentStep)
      .field("steps", &Task::steps);
}

PLATFORM_REGISTER(Task);
