#pragma once
// Marks where a switch's on-screen button belongs and registers the switch with the overlay.
#include "platform/core/Core.h"
#include "track/RailroadSwitch_v3.h"

class TrackSwitchSignPos : public platform::Component {
 public:
  platform::Ref<Varnock::RailroadSystem::RailroadSwitch_v3> railroadSwitch;

  void onStart() override;

  static void describe(platform::TypeBuilder<TrackSwitchSignPos>& b) {
    b.field("railroadSwitch", &TrackSwitchSignPos::railroadSwitch);
  }
};
