#include "platform/ui/InputPointers.h"

#include <algorithm>

#include "platform/input/Input.h"

namespace platform::ui {

void pointersFromInput(std::vector<Pointer>& out) {
  using platform::input::Input;
  using platform::input::TouchPhase;
  out.clear();
  for (const auto& t : Input::touches()) {
    bool down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled;
    out.push_back(Pointer{t.fingerId, t.position, down});
  }
  if (Input::touchSupported()) {
    // A mouse beside a touch screen is a pointer of its own.
    out.push_back(Pointer{kMousePointerId, Input::mousePosition(),
                          Input::getMouseButton(platform::input::MouseButton::Left)});
  } else if (std::none_of(out.begin(), out.end(), [](const Pointer& p) { return p.id == 0; })) {
    // Without a touch screen the left button already is touch 0; with it up the mouse hovers.
    out.push_back(Pointer{0, Input::mousePosition(), false});
  }
}

}  // namespace platform::ui
