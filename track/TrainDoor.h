#pragma once
// One door of a vehicle: an open flag and the animation controllers that play it.
#include <vector>

#include "platform/core/Core.h"

namespace platform::fx {
class Animator;
}

namespace Varnock::RailroadSystem {

class TrainDoor : public platform::Component {
 public:
  bool _isOpen = false;
  std::vector<platform::Ref<platform::fx::Animator>> animators;

  bool IsOpen() const { return _isOpen; }
  void IsOpen(bool v) { _isOpen = v; }
  // Whether the state changed.
  bool Open();
  bool Close();
  void UpdateDoorAnimator(bool open);

  static void describe(platform::TypeBuilder<TrainDoor>& t);
};

}  // namespace Varnock::RailroadSystem
