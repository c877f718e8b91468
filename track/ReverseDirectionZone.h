#pragma once
// A trigger volume that reverses the throttle of an entering locomotive, always or by direction.
#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {

enum class ReverseDirectionMode { Always = 0, OnlyIfMovingForward = 1, OnlyIfMovingBackwards = 2 };

class ReverseDirectionZone : public platform::Component {
 public:
  ReverseDirectionMode _reverseDirectionMode = ReverseDirectionMode::Always;

  Varnock::RailroadSystem::ReverseDirectionMode GetReverseDirectionMode() const { return _reverseDirectionMode; }
  void SetReverseDirectionMode(Varnock::RailroadSystem::ReverseDirectionMode v) { _reverseDirectionMode = v; }

  void onTriggerEnter(const platform::TriggerContact& contact) override;

  static void describe(platform::TypeBuilder<ReverseDirectionZone>& b) {
    b.field("_reverseDirectionMode", &ReverseDirectionZone::_reverseDirectionMode);
  }
};

}  // namespace Varnock::RailroadSystem
