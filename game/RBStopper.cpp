#include "game/RBStopper.h"

void RBStopper::onStart() {
  if (started_) return;
  started_ = true;
#if TRAIN_HAS_PHYSICS
  rigidbody.reset(getComponent<platform::physics::Rigidbody>());
  if (rigidbody) constraints = rigidbody->constraints;
#endif
}

void RBStopper::SetFreeze(bool freeze) {
  // A freeze asked for before the scene started must not keep the frozen flags as the body's own.
  if (!started_) onStart();
#if TRAIN_HAS_PHYSICS
  if (!rigidbody) return;
  rigidbody->setConstraints(freeze ? FreezeAll : constraints);
#else
  (void)freeze;
#endif
}

void RBStopper::describe(platform::TypeBuilder<RBStopper>& t) { t.op("SetFreeze", &RBStopper::SetFreeze); }

PLATFORM_REGISTER(RBStopper);
