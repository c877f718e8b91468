#pragma once
// An event list fired each time its object comes on screen (a panel opened by other content).
#include "platform/core/Component.h"
#include "platform/core/EventList.h"
#include "platform/core/Registry.h"

namespace platform::ui {

class ShownEvents final : public Component {
 public:
  static void describe(TypeBuilder<ShownEvents>& b) { b.field("onShown", &ShownEvents::onShown); }
  EventList onShown;
  void onEnable() override { onShown.fire(); }
};

}  // namespace platform::ui
