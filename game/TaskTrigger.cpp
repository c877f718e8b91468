/*
 * Contacts reach DoAction by one of two routes: with targets listed, when the last of them has
 * been seen; with none listed, when the contact's tag equals Tag. DoAction fires its events at
 * once, then either closes the trigger or leaves it open for deactiveDelay seconds.
 */
#include "game/TaskTrigger.h"

#include <algorithm>

using namespace platform;

void TaskTrigger::onTriggerEnter(const TriggerContact&) { tempObjs = &targetObjects; }

void TaskTrigger::onTriggerStay(const TriggerContact& contact) {
  if (!active || !contact.other) return;
  if (!targetObjects.empty()) {
    if (!tempObjs) tempObjs = &targetObjects;
    // A seen target stays counted after it leaves, so targets need not be inside together: with A
    // and B listed, A's contact leaves B, and B's later contact fires.
    std::erase_if(*tempObjs, [&](const Ref<SceneObject>& o) { return o.get() == contact.other; });
    if (tempObjs->empty()) DoAction();
    return;
  }
  if (contact.other->tag() == Tag) DoAction();
}

void TaskTrigger::DoAction() {
  actions.fire();
  actionDone = true;
  if (once) {
    active = false;
    actionDone = false;
  } else {
    startRoutine(Deactive());
  }
  // Still true only when once is off, so late actions start just for a one-shot trigger.
  if (actionDone) return;
  const std::vector<LateAction> late = lateActions;
  for (const LateAction& a : late) startRoutine(DoLateAction(a));
}

// Taken by value: the routine keeps its own copy across the wait, after DoAction's local list is
// gone.
Routine TaskTrigger::DoLateAction(LateAction lateAction) {
  co_await waitSeconds(lateAction.delay);
  lateAction.actions.fire();
}

Routine TaskTrigger::Deactive() {
  co_await waitSeconds(deactiveDelay);
  active = false;
}

void TaskTrigger::describe(TypeBuilder<TaskTrigger>& t) {
  t.field("Tag", &TaskTrigger::Tag)
      .field("targetObjects", &TaskTrigger::targetObjects)
      .field("once", &TaskTrigger::once)
      .field("active", &TaskTrigger::active)
      .field("actionDone", &TaskTrigger::actionDone)
      .field("deactiveDelay", &TaskTrigger::deactiveDelay)
      .field("actions", &TaskTrigger::actions)
      .field("lateActions", &TaskTrigger::lateActions);
  t.op("DoAction", &TaskTrigger::DoAction);
}

PLATFORM_REGISTER(TaskTrigger);
