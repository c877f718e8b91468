#pragma once
// The mission manager. Placeholder: records the last failure it was told of; missions, panels and
// steps come with the mission system.
#include <string>

#include "platform/core/Core.h"

class TaskManager : public platform::Component {
 public:
  static platform::Ref<TaskManager> Instance;

  void onCreate() override { Instance.reset(this); }
  void TaskFailure(const std::string& message) {
    lastFailure = message;
    ++failureCalls;
  }

  std::string lastFailure;
  int failureCalls = 0;

  static void describe(platform::TypeBuilder<TaskManager>& t);
};
