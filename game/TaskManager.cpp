#include "game/TaskManager.h"

platform::Ref<TaskManager> TaskManager::Instance;

void TaskManager::describe(platform::TypeBuilder<TaskManager>& t) { t.op("TaskFailure", &TaskManager::TaskFailure); }

PLATFORM_REGISTER(TaskManager);
