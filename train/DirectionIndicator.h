#pragma once
// Animates a two-way direction indicator from content events.
#include "platform/core/Core.h"
#include "platform/fx/Animator.h"

namespace Varnock::RailroadSystem {

class DirectionIndicator : public platform::Component {
 public:
  platform::Ref<platform::fx::Animator> animator;

  void TurnRight();
  void TurnLeft();
  void ReturnToDefaultPosition();

  static void describe(platform::TypeBuilder<DirectionIndicator>& t);

 private:
  void set(bool right, bool left);
};

}  // namespace Varnock::RailroadSystem
