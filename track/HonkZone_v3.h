#pragma once
// A trigger volume that sounds the horn of any locomotive entering it.
#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {

class HonkZone_v3 : public platform::Component {
 public:
  void onTriggerEnter(const platform::TriggerContact& contact) override;
  static void describe(platform::TypeBuilder<HonkZone_v3>&) {}
};

}  // namespace Varnock::RailroadSystem
