/*
 * Fires one of a service's event lists by index. DoAction is the form registered as an op, and it
 * drops the result that TryAction returns.
 */
#include "game/TaskActions.h"

#include <string>

using namespace platform;

void TaskActions::DoAction(int _action) { TryAction(_action); }

bool TaskActions::TryAction(int _action) {
  // With two lists, 0 and 1 fire, while -1 and 2 are refused.
  if (_action < 0 || _action >= static_cast<int>(actionEvents.size())) {
    log::error(sceneObject().path() + ": TaskActions has no action " + std::to_string(_action) + " (it has " +
               std::to_string(actionEvents.size()) + ")");
    return false;
  }
  actionEvents[_action].fire();
  return true;
}

void TaskActions::describe(TypeBuilder<TaskActions>& t) {
  t.field("taskTemplate", &TaskActions::taskTemplate).field("actionEvents", &TaskActions::actionEvents);
  t.op("DoAction", &TaskActions::DoAction);
}

PLATFORM_REGISTER(TaskActions);
