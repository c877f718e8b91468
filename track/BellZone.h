#pragma once
// A trigger volume that switches the bell of an entering locomotive on or off.
#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {

enum class ZoneTriggerType { Activate = 0, Deactivate = 1 };

class BellZone : public platform::Component {
 public:
  ZoneTriggerType _triggerType = ZoneTriggerType::Activate;

  ZoneTriggerType TriggerType() const { return _triggerType; }
  void TriggerType(ZoneTriggerType v) { _triggerType = v; }

  void onTriggerEnter(const platform::TriggerContact& contact) override;

  static void describe(platform::TypeBuilder<BellZone>& b) { b.field("_triggerType", &BellZone::_triggerType); }
};

}  // namespace Varnock::RailroadSystem
