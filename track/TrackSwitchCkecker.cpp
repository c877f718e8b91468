/*
 * Each stay contact from an object tagged Train clears the switch's canSwitch again, and its leave
 * contact sets it back.
 */
#include "track/TrackSwitchCkecker.h"

PLATFORM_REGISTER(TrackSwitchCkecker);

void TrackSwitchCkecker::onTriggerStay(const platform::TriggerContact& contact) {
  if (pSwitch && contact.other && contact.other->compareTag("Train")) pSwitch->canSwitch = false;
}

void TrackSwitchCkecker::onTriggerLeave(const platform::TriggerContact& contact) {
  if (pSwitch && contact.other && contact.other->compareTag("Train")) pSwitch->canSwitch = true;
}
