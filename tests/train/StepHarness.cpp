/*
 * Hangs the body on a temporary probe component, runs one fixed step per frame, then destroys the
 * probe.
 */
#include "StepHarness.h"

void runSteps(platform::Engine& engine, int steps, std::function<void()> body) {
  platform::SceneObject* o = engine.createObject("probe");
  auto* p = o->addComponent<StepProbe>();
  p->step = std::move(body);
  for (int i = 0; i < steps; ++i) engine.frame(engine.config().fixedDeltaTime);
  p->step = nullptr;
  engine.destroyImmediate(o);
}
