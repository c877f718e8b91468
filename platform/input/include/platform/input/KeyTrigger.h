#pragma once
// Fires an event list in the frame a key goes down (a horn on H, a menu on Escape).
#include "platform/core/Component.h"
#include "platform/core/EventList.h"
#include "platform/core/Registry.h"
#include "platform/input/Key.h"

namespace platform::input {

class KeyTrigger final : public Component {
 public:
  static void describe(TypeBuilder<KeyTrigger>& b) {
    b.field("key", &KeyTrigger::key).field("onPressed", &KeyTrigger::onPressed);
  }
  KeyCode key = Key::None;  // None never fires
  EventList onPressed;

  void onFrame() override;
};

}  // namespace platform::input
