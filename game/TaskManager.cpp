/*
 * At scene start, in service mode only, picks a task and runs it; the other methods show its
 * outcome, change the subtitle, controls or cameras, and fire scene actions. With spawnTask set,
 * the saved number selects a TaskActions, which supplies both the template to copy and the action
 * lists. Otherwise the task and taskActions already set on the component are used. The panels,
 * texts and cameras are optional: a null one is skipped.
 */
#include "game/TaskManager.h"

#include "game/DescriptionUIText.h"
#include "game/Task.h"
#include "game/TaskActions.h"

using namespace platform;

Ref<TaskManager> TaskManager::Instance;

void TaskManager::onStart() {
  if (Prefs::getString("GAME-MODE", "") != "SERVICE") return;
  const int id = Prefs::getInt("TASK-ID", 0);
  if (spawnTask) {
    if (id < 0 || id >= static_cast<int>(taskList.size()) || !taskList[id]) {
      log::error("TaskManager: no service " + std::to_string(id) + " in taskList (it has " +
                 std::to_string(taskList.size()) + ")");
      return;
    }
    // Set before DoTask runs, so a step that calls TryTaskAction reaches the lists of this
    // service.
    taskActions = taskList[id];
    SceneObject* copy = Engine::current().instantiate(taskList[id]->taskTemplate);
    Task* t = copy ? copy->getComponent<Task>() : nullptr;
    if (!t) {
      log::error("TaskManager: the template of service " + std::to_string(id) + " carries no Task");
      return;
    }
    task.reset(t);
  }
  // Null here only when spawnTask is off and no task was set on the component; the spawning branch
  // returns on its own failures.
  if (!task) {
    log::error("TaskManager: no task to start");
    return;
  }
  task->DoTask();
}

void TaskManager::TaskFinish() {
  if (ui_FinishPanel) ui_FinishPanel->setActive(true);
}

void TaskManager::TaskFailure() {
  if (ui_FailurePanel) ui_FailurePanel->setActive(true);
  if (ui_controll) ui_controll->setActive(false);
}

// The text is written before the panel opens, so the panel never appears with an older message.
void TaskManager::TaskFailure(const std::string& _msg) {
  if (txt_FailureMSG) txt_FailureMSG->SetText(_msg);
  TaskFailure();
}

void TaskManager::failureFromContent(const std::string& _msg) {
  if (_msg.empty()) TaskFailure();
  else TaskFailure(_msg);
}

void TaskManager::SetSubTitle(const std::string& _text) {
  if (txtSubtitle) txtSubtitle->setText(_text);
}

void TaskManager::DoTaskAction(int id) { TryTaskAction(id); }

bool TaskManager::TryTaskAction(int id) {
  if (!taskActions) {
    log::error("TaskManager: no taskActions to run action " + std::to_string(id));
    return false;
  }
  return taskActions->TryAction(id);
}

// The flags are independent: (false, true) hides the controls and shows cams.
void TaskManager::EnableControllUI(bool _enable, bool _cams) {
  if (ui_controll) ui_controll->setActive(_enable);
  if (cams) cams->setActive(_cams);
}

void TaskManager::SetCameraBlend(const vcam::CameraBlend& blend) {
  if (camBrain) camBrain->setDefaultBlend(blend);
}

void TaskManager::describe(TypeBuilder<TaskManager>& t) {
  t.field("task", &TaskManager::task)
      .field("spawnTask", &TaskManager::spawnTask)
      .field("taskActions", &TaskManager::taskActions)
      .field("taskList", &TaskManager::taskList)
      .field("changeTimeScale", &TaskManager::changeTimeScale)
      .field("targetTimeScale", &TaskManager::targetTimeScale)
      .field("targetTimeScaleSpeed", &TaskManager::targetTimeScaleSpeed)
      .field("camBrain", &TaskManager::camBrain)
      .field("ui_FinishPanel", &TaskManager::ui_FinishPanel)
      .field("ui_FailurePanel", &TaskManager::ui_FailurePanel)
      .field("txt_FailureMSG", &TaskManager::txt_FailureMSG)
      .field("txtSubtitle", &TaskManager::txtSubtitle)
      .field("ui_controll", &TaskManager::ui_controll)
      .field("cams", &TaskManager::cams);
  t.op("TaskFinish", &TaskManager::TaskFinish);
  // TaskFailure is overloaded, so the op is bound to this wrapper, which has a single signature.
  t.op("TaskFailure", &TaskManager::failureFromContent);
  t.op("SetSubTitle", &TaskManager::SetSubTitle).op("DoTaskAction", &TaskManager::DoTaskAction);
}

PLATFORM_REGISTER(TaskManager);
