#pragma once
// A trigger volume that fires a content-defined event list when a locomotive enters.
#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {

class CustomEventZone : public platform::Component {
 public:
  platform::EventList _customEvents;

  platform::EventList& CustomEvents() { return _customEvents; }

  void onTriggerEnter(const platform::TriggerContact& contact) override;

  static void describe(platform::TypeBuilder<CustomEventZone>& b) {
    b.field("_customEvents", &CustomEventZone::_customEvents);
  }
};

}  // namespace Varnock::RailroadSystem
