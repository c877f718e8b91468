/*
 * Writes the same local rotation every frame, so a turn made by other code lasts only until the
 * next onFrame.
 */
#include "game/SteamLocoTransKeepY.h"

void SteamLocoTransKeepY::onFrame() { transform().setLocalEulerAngles(localRot); }

void SteamLocoTransKeepY::describe(platform::TypeBuilder<SteamLocoTransKeepY>& t) {
  t.field("localRot", &SteamLocoTransKeepY::localRot).field("Y", &SteamLocoTransKeepY::Y).field("Z", &SteamLocoTransKeepY::Z);
}

PLATFORM_REGISTER(SteamLocoTransKeepY);
