/*
 * Fires onPressed on a frame in which the chosen key goes down; Key::None never fires.
 */
#include "platform/input/KeyTrigger.h"

#include "platform/input/Input.h"

namespace platform::input {

PLATFORM_REGISTER(KeyTrigger);

void KeyTrigger::onFrame() {
  if (key != Key::None && Input::getKeyDown(key)) onPressed.fire();
}

}  // namespace platform::input
