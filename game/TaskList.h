#pragma once
// The services in lobby order: a content asset. A service's number is its position here.
#include <vector>

#include "platform/core/Core.h"

class Task;

class TaskList : public platform::DataAsset {
 public:
  std::vector<platform::Template> tasks;  // each a template whose root carries a Task

  // The Task on the root of tasks[i]; null when i is outside the list or the entry holds none.
  Task* task(int i) const;
  int count() const { return static_cast<int>(tasks.size()); }

  static void describe(platform::TypeBuilder<TaskList>& t);
};
