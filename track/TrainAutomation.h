#pragma once
// Three operations that animation or UI events of the scene call to drive a locomotive without
// the panel.
#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {
class TrainController_v3;
}

class TrainAutomation : public platform::Component {
 public:
  platform::Ref<Varnock::RailroadSystem::TrainController_v3> _locomotive;

  // Written as given: the caller owns the range.
  void SetAcceleration(float value);
  void SetBrakes(float value);
  void Honk();

  static void describe(platform::TypeBuilder<TrainAutomation>& t);
};
