/*
 * Writes the default only when the key is absent; an existing value, whatever it is, stays.
 */
#include "game/StartupMode.h"

#include "platform/core/Prefs.h"

namespace game {

bool defaultToFreeBuild() {
  if (platform::Prefs::hasKey("GAME-MODE")) return false;
  platform::Prefs::setString("GAME-MODE", "FREEBUILD");
  return true;
}

}  // namespace game
