#pragma once
// The occupancy volume of a switch: while a train stands in it the switch cannot be thrown.
#include "platform/core/Core.h"
#include "track/RailroadSwitch_v3.h"

class TrackSwitchCkecker : public platform::Component {
 public:
  platform::Ref<Varnock::RailroadSystem::RailroadSwitch_v3> pSwitch;

  void onTriggerStay(const platform::TriggerContact& contact) override;
  void onTriggerLeave(const platform::TriggerContact& contact) override;

  static void describe(platform::TypeBuilder<TrackSwitchCkecker>& b) { b.field("pSwitch", &TrackSwitchCkecker::pSwitch); }
};
