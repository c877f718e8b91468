/*
 * Turns three content events into two animator flags. The public operations all go through set(),
 * which writes both flags each time, so right and left are never left on together; the default
 * position is both off. Without an animator nothing happens.
 */
#include "train/DirectionIndicator.h"

namespace Varnock::RailroadSystem {

void DirectionIndicator::set(bool right, bool left) {
  if (!animator) return;
  animator->setBool("TurnRight", right);
  animator->setBool("TurnLeft", left);
}

void DirectionIndicator::TurnRight() { set(true, false); }
void DirectionIndicator::TurnLeft() { set(false, true); }
void DirectionIndicator::ReturnToDefaultPosition() { set(false, false); }

void DirectionIndicator::describe(platform::TypeBuilder<DirectionIndicator>& t) {
  t.field("animator", &DirectionIndicator::animator)
      .op("TurnRight", &DirectionIndicator::TurnRight)
      .op("TurnLeft", &DirectionIndicator::TurnLeft)
      .op("ReturnToDefaultPosition", &DirectionIndicator::ReturnToDefaultPosition);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::DirectionIndicator;
// The macro stands outside the namespace, so the using line above supplies the bare name.
PLATFORM_REGISTER(DirectionIndicator);
