/*
 * Finds a service's Task by position; a bad index and an empty template both give null, with
 * nothing logged.
 */
#include "game/TaskList.h"

#include "game/Task.h"

Task* TaskList::task(int i) const {
  if (i < 0 || i >= count()) return nullptr;
  platform::SceneObject* root = tasks[i].get();
  return root ? root->getComponent<Task>() : nullptr;
}

void TaskList::describe(platform::TypeBuilder<TaskList>& t) { t.field("tasks", &TaskList::tasks); }

PLATFORM_REGISTER(TaskList);
