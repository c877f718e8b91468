#pragma once
// This frame's pointers from the input system: touches, and the mouse as touch 0 or hovering.
#include <vector>

#include "platform/ui/PointerEvents.h"

namespace platform::ui {

// The id the mouse gets on a device that also has a touch screen (there it is not touch 0).
constexpr int kMousePointerId = 100;

void pointersFromInput(std::vector<Pointer>& out);

}  // namespace platform::ui
