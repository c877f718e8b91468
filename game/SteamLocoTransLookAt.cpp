/*
 * Turns the object towards its target again every frame; without a target its rotation is left
 * alone.
 */
#include "game/SteamLocoTransLookAt.h"

void SteamLocoTransLookAt::onFrame() {
  if (target) transform().lookAt(*target);
}

void SteamLocoTransLookAt::describe(platform::TypeBuilder<SteamLocoTransLookAt>& t) {
  t.field("target", &SteamLocoTransLookAt::target);
}

PLATFORM_REGISTER(SteamLocoTransLookAt);
