#pragma once
// The game scene's mission manager: starts the service chosen in the lobby and owns the finish
// and failure panels, the subtitle line and the switch that hides the driving controls. It exists
// in every mode, so a too-fast coupling fails in free build too.
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "platform/ui/Text.h"
#include "platform/vcam/CameraBlend.h"
#include "platform/vcam/CameraBrain.h"

class Task;
class TaskActions;
class DescriptionUIText;

class TaskManager : public platform::Component {
 public:
  static platform::Ref<TaskManager> Instance;

  platform::Ref<Task> task;
  bool spawnTask = false;  // copy the task from taskList instead of using the scene's
  platform::Ref<TaskActions> taskActions;
  std::vector<platform::Ref<TaskActions>> taskList;  // in the order of the lobby's TaskList
  // Stored, never applied: game time runs at the normal rate.
  bool changeTimeScale = false;
  float targetTimeScale = 1.0f;
  float targetTimeScaleSpeed = -0.02f;
  platform::Ref<platform::vcam::CameraBrain> camBrain;
  platform::Ref<platform::SceneObject> ui_FinishPanel;
  platform::Ref<platform::SceneObject> ui_FailurePanel;
  platform::Ref<DescriptionUIText> txt_FailureMSG;
  platform::Ref<platform::ui::Text> txtSubtitle;
  platform::Ref<platform::SceneObject> ui_controll;
  platform::Ref<platform::SceneObject> cams;

  void onCreate() override { Instance.reset(this); }
  void onStart() override;

  void TaskFinish();
  void TaskFailure();
  void TaskFailure(const std::string& _msg);
  void SetSubTitle(const std::string& _text);
  void DoTaskAction(int id);
  // DoTaskAction's lookup: false, with an error logged, when there is no such action.
  bool TryTaskAction(int id);
  void EnableControllUI(bool _enable, bool _cams);
  void SetCameraBlend(const platform::vcam::CameraBlend& blend);

  static void describe(platform::TypeBuilder<TaskManager>& t);

 private:
  // Event lists reach both forms through one entry: without a message the panel keeps its text.
  void failureFromContent(const std::string& _msg);
};
