/*
 * Registers at start with the manager whose onCreate set the shared instance; when there is none,
 * it only logs a warning.
 */
#include "track/TrackSwitchSignPos.h"

#include "track/TrackSwitchUIManager.h"

PLATFORM_REGISTER(TrackSwitchSignPos);

void TrackSwitchSignPos::onStart() {
  if (TrackSwitchUIManager* manager = TrackSwitchUIManager::instance.get()) {
    manager->RegisterSwitch(this);
    return;
  }
  platform::log::warning(sceneObject().path() + ": no switch button overlay in the scene; the switch gets no button");
}
