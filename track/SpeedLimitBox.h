#pragma once
// A trigger volume that posts a new speed limit to the driver panel when the locomotive enters.
#include "platform/core/Core.h"

class SpeedLimitBox : public platform::Component {
 public:
  int speedLimit = 20;  // km/h shown on the panel; the read-out turns red above it
  int realLimit = 20;   // upper bound of the panel's maximum-speed slider

  void onTriggerEnter(const platform::TriggerContact& contact) override;

  static void describe(platform::TypeBuilder<SpeedLimitBox>& b) {
    b.field("speedLimit", &SpeedLimitBox::speedLimit).field("realLimit", &SpeedLimitBox::realLimit);
  }
};
