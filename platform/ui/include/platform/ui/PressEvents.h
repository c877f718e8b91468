#pragma once
// Event lists for a press and its release on a rectangle: hold buttons (lift, lower) and touch
// areas that must know when a finger goes down and comes up.
#include "platform/core/Component.h"
#include "platform/core/EventList.h"
#include "platform/core/Registry.h"
#include "platform/ui/PointerEvents.h"

namespace platform::ui {

class PressEvents final : public Component, public PointerHandler {
 public:
  static void describe(TypeBuilder<PressEvents>& b) {
    b.field("onPress", &PressEvents::onPress).field("onRelease", &PressEvents::onRelease);
  }
  EventList onPress;
  EventList onRelease;

  bool pressed() const { return pressing_ > 0; }

  unsigned pointerEvents() const override { return kPointerDown | kPointerUp; }
  void onPointerDown(const PointerEvent&) override {
    if (pressing_++ == 0) onPress.fire();
  }
  void onPointerUp(const PointerEvent&) override {
    if (pressing_ > 0 && --pressing_ == 0) onRelease.fire();
  }
  // Hidden while held: the release would never come, so it is sent now.
  void onDisable() override {
    if (pressing_ > 0) {
      pressing_ = 0;
      onRelease.fire();
    }
  }

 private:
  int pressing_ = 0;
};

}  // namespace platform::ui
