#include "game/RBStopper.h"

void RBStopper::onStart() {
  if (started_) return;
  started_ = true;
  rigidbody.reset(getComponent<platform::physics::Rigidbody>());
  if (rigidbody) constraints = rigidbody->constraints;
}

void RBStopper::SetFreeze(bool freeze) {
  // A freeze asked for before the scene started must not keep the frozen flags as the body's own.
  if (!started_) onStart();
  if (!rigidbody) return;
  rigidbody->setConstraints(freeze ? FreezeAll : constraints);
}

void RBStopper::describe(platform::TypeBuilder<RBStopper>& t) { t.op("SetFreeze", &RBStopper::SetFreeze); }

PLATFORM_REGISTER(RBStopper);
