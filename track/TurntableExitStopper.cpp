#include "track/TurntableExitStopper.h"

#include <cmath>

#include "track/TurnTable.h"

void TurntableExitStopper::describe(platform::TypeBuilder<TurntableExitStopper>& b) {
  b.field("turntable", &TurntableExitStopper::turntable)
      .field("exitAngle", &TurntableExitStopper::exitAngle)
      .field("stopper", &TurntableExitStopper::stopper);
}
PLATFORM_REGISTER(TurntableExitStopper);

bool TurntableExitStopper::Aligned() const {
  const TurnTable* t = turntable.get();
  if (!t || t->rotating) return false;
  // Either end of the bridge may meet the exit.
  const float d = std::fmod(std::fabs(t->Angle() - exitAngle), 180.0f);
  return d < 0.5f || d > 179.5f;
}

void TurntableExitStopper::onPhysicsStep() {
  platform::SceneObject* s = stopper.get();
  if (!s) return;
  const bool want = !Aligned();
  if (s->activeSelf() != want) s->setActive(want);
}
