#include "track/SpeedLimitBox.h"

#include "track/PanelAccess.h"

PLATFORM_REGISTER(SpeedLimitBox);

void SpeedLimitBox::onTriggerEnter(const platform::TriggerContact& contact) {
  if (!contact.other || !contact.other->compareTag("Locomotive")) return;
#if TRACK_HAS_PANEL
  if (DemoUI_v3* panel = track_panel::panel()) {
    panel->SetSpeedLimit(speedLimit, realLimit);
    return;
  }
#endif
  platform::log::warning(name() + ": no driver panel in the scene to take the speed limit");
}
