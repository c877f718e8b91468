/*
 * Filters entering objects by tag, then passes both limits to the driver panel, or logs a warning
 * when there is no panel.
 */
#include "track/SpeedLimitBox.h"

#include "track/DemoUI_v3.h"

PLATFORM_REGISTER(SpeedLimitBox);

void SpeedLimitBox::onTriggerEnter(const platform::TriggerContact& contact) {
  if (!contact.other || !contact.other->compareTag("Locomotive")) return;
  if (DemoUI_v3* panel = DemoUI_v3::instance.get()) {
    panel->SetSpeedLimit(speedLimit, realLimit);
    return;
  }
  platform::log::warning(name() + ": no driver panel in the scene to take the speed limit");
}
