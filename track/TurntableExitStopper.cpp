/*
 * Switches a stopper on or off each physics step, depending on whether a turntable's bridge lines
 * up with an allowed exit.
 */
#include "track/TurntableExitStopper.h"

#include <cmath>

#include "track/TurnTable.h"

void TurntableExitStopper::describe(platform::TypeBuilder<TurntableExitStopper>& b) {
  b.field("turntable", &TurntableExitStopper::turntable)
      .field("exitAngles", &TurntableExitStopper::exitAngles)
      .field("eitherEnd", &TurntableExitStopper::eitherEnd)
      .field("stopper", &TurntableExitStopper::stopper);
}
PLATFORM_REGISTER(TurntableExitStopper);

bool TurntableExitStopper::Aligned() const {
  const TurnTable* t = turntable.get();
  // A missing or turning turntable counts as not lined up, so the stopper stays active.
  if (!t || t->rotating) return false;
  const float period = eitherEnd ? 180.0f : 360.0f;
  for (float e : exitAngles) {
    const float d = std::fmod(std::fabs(t->Angle() - e), period);
    // The second test catches the wrap: 359.8 against exit 0 is aligned. With eitherEnd, 195
    // against exit 15 gives 180, which is 0 modulo 180.
    if (d < 0.5f || d > period - 0.5f) return true;
  }
  return false;
}

void TurntableExitStopper::onPhysicsStep() {
  platform::SceneObject* s = stopper.get();
  if (!s) return;
  const bool want = !Aligned();
  if (s->activeSelf() != want) s->setActive(want);
}
