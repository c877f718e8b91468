#pragma once
// The game-scene side of one service: its task template and the event lists that reach the
// scene's own objects (switches, signs), called by index from the running task's steps.
#include <vector>

#include "platform/core/Core.h"

class TaskActions : public platform::Component {
 public:
  platform::Template taskTemplate;
  std::vector<platform::EventList> actionEvents;

  void DoAction(int _action);
  // DoAction's lookup: false, with an error logged, when the index is outside actionEvents.
  bool TryAction(int _action);

  static void describe(platform::TypeBuilder<TaskActions>& t);
};
