#pragma once
// Runs test code inside real physics steps, where the step length is the fixed step.
#include <functional>

#include "platform/core/Core.h"

class StepProbe : public platform::Component {
 public:
  std::function<void()> step;
  void onPhysicsStep() override {
    if (step) step();
  }
};

// Runs `body` in `steps` consecutive physics steps of 0.02 s.
void runSteps(platform::Engine& engine, int steps, std::function<void()> body);
