/*
 * Runs one service: DoTask places its trains and then starts the current step, and DoStep works
 * through that step's parts in a fixed order. Camera blend, locomotive, voice-over and actions
 * come first, then the task action, and last the delayed calls. The remaining methods are entry
 * points for event lists and mostly pass the request on to the scene's TaskManager. currentStep is
 * the only progress kept, and NextStep is what moves it here.
 */
#include "game/Task.h"

#include <string>

#include "game/TaskManager.h"
#include "game/TaskVoiceOver.h"
#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"

using namespace platform;
using Varnock::RailroadSystem::TrainController_v3;

namespace {

// Returns null after logging what was asked for, so callers only have to test the result.
TaskManager* manager(const Task& t, const char* what) {
  TaskManager* m = TaskManager::Instance.get();
  if (!m) log::error(t.name() + ": no TaskManager in the scene for " + what);
  return m;
}

// The locomotive must not be null: the warning reads its name.
void drive(const Task& t, TrainController_v3* loco) {
  if (DemoUI_v3* ui = DemoUI_v3::instance.get()) ui->SetupTrain(loco);
  else log::warning(t.name() + ": no driver panel to hand the locomotive '" + loco->name() + "' to");
}

}  // namespace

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

// The trains are placed before the step starts, so its event lists run with them already in the
// scene. A mainLoco named by the step is handed to the panel after the spawned one and so has the
// last word.
void Task::DoTask() {
  Engine& engine = Engine::current();
  for (const trainSpawn& spawn : spawns) {
    if (!spawn.obj) continue;
    SceneObject* copy = engine.instantiate(spawn.obj);
    // Other trains are placed too, but only a main one is searched for a controller to drive.
    if (!copy || !spawn.isMainLoco) continue;
    if (auto* loco = copy->getComponentInChildren<TrainController_v3>(true)) drive(*this, loco);
    else log::error(name() + ": the main train '" + copy->name() + "' has no TrainController_v3");
  }
  DoStep();
}

// Each item looks the step up again: an event list of the step may have advanced the task, and
// then the rest of this call runs for the step that is current by then.
void Task::DoStep() {
  TaskStep* step = CurrentStep();
  if (!step) return;
  // A missing manager is passed over silently here, since a step can run without the blend; a task
  // action below logs an error instead.
  if (TaskManager* m = TaskManager::Instance.get()) m->SetCameraBlend(step->camBlend);

  if (!(step = CurrentStep())) return;
  if (TrainController_v3* loco = step->mainLoco.get()) drive(*this, loco);

  if (!(step = CurrentStep())) return;
  if (TaskVoiceOver* voice = step->voiceOver.get()) voice->PlayVoiceOver();

  if (!(step = CurrentStep())) return;
  step->actions.fire();

  if (!(step = CurrentStep())) return;
  if (step->taskActionID >= 0) {
    TaskManager* m = manager(*this, "its task action");
    // A refused action ends the step here, so its late actions are not started, though its actions
    // have already fired.
    if (!m || !m->TryTaskAction(step->taskActionID)) return;
  }

  if (!(step = CurrentStep())) return;
  // The loop runs over a copy, so it does not depend on the step's own list while routines are
  // being started.
  const std::vector<LateAction> late = step->lateActions;
  for (const LateAction& a : late) startRoutine(DoLateAction(a.actions, a.delay));
}

// Moving past the last step does not finish the service. With three steps, index 3 makes
// CurrentStep log an error and nothing fires; the end comes through TaskFinish or TaskFailure.
void Task::NextStep() {
  ++currentStep;
  DoStep();
}

Routine Task::DoLateAction(EventList _actions, float _delay) {
  // Even a delay of 0 waits, so the step's start has completed before these fire.
  co_await waitSeconds(_delay);
  _actions.fire();
}

void Task::TaskFinish() {
  if (TaskManager* m = manager(*this, "TaskFinish")) m->TaskFinish();
}

void Task::TaskFailure() {
  if (TaskManager* m = manager(*this, "TaskFailure")) m->TaskFailure();
}

// Unlike in DoStep, the result is ignored: a refused action does not hold anything back.
void Task::DoTaskAction(int _taskActionID) {
  if (TaskManager* m = manager(*this, "DoTaskAction")) m->TryTaskAction(_taskActionID);
}

// The one flag is passed for both of the manager's switches, so content here cannot set them
// apart.
void Task::EnableControllUI(bool _enable) {
  if (TaskManager* m = manager(*this, "EnableControllUI")) m->EnableControllUI(_enable, _enable);
}

void Task::describe(TypeBuilder<Task>& t) {
  t.field("t_title", &Task::t_title)
      .field("t_description", &Task::t_description)
      .field("t_image", &Task::t_image)
      .field("spawns", &Task::spawns)
      .field("currentStep", &Task::currentStep)
      .field("steps", &Task::steps);
  t.op("DoTask", &Task::DoTask)
      .op("DoStep", &Task::DoStep)
      .op("NextStep", &Task::NextStep)
      .op("TaskFinish", &Task::TaskFinish)
      .op("TaskFailure", &Task::TaskFailure)
      .op("DoTaskAction", &Task::DoTaskAction)
      .op("EnableControllUI", &Task::EnableControllUI);
}

PLATFORM_REGISTER(Task);
