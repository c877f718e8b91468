/*
 * Turns pointer positions into a stick offset, kept in input_, and moves the handle to match.
 * follow measures the pointer in background radii and hands it to setInput, which applies the axis
 * choice, dead zone and rim; horizontal and vertical snap only when read.
 */
#include "platform/joystick/Joystick.h"

#include <cmath>

namespace platform::joystick {

PLATFORM_REGISTER(Joystick);

namespace {
const float kTan22_5 = std::tan(22.5f * math::kDeg2Rad);
}

void Joystick::setInput(Vec2 offset) {
  if (axisOptions == AxisOptions::Horizontal) offset.y = 0;
  if (axisOptions == AxisOptions::Vertical) offset.x = 0;
  const float length = glm::length(offset);
  // A length that is not finite also centres the stick, so a bad position cannot stay in input_.
  // Past the dead zone the offset is not rescaled. (3, 4) has length 5 and becomes (0.6, 0.8).
  if (!std::isfinite(length) || length <= deadZone || length <= 1e-6f) offset = {0, 0};
  else if (length > 1.0f) offset /= length;
  input_ = offset;
  if (ui::RectTransform* h = handle.get()) {
    ui::RectTransform* area = background.get() ? background.get() : getComponent<ui::RectTransform>();
    const Vec2 radius = area ? area->rect().size * 0.5f : Vec2(0.0f);
    h->setAnchoredPosition(input_ * radius * handleRange);
  }
}

float Joystick::snapped(float along, float across, bool snap) const {
  if (!snap || along == 0.0f) return along;
  // The tangent is about 0.414: with across at 0.8 the limit is 0.33, so 0.3 reads 0 and 0.4 reads
  // 1.
  return std::fabs(along) < std::fabs(across) * kTan22_5 ? 0.0f : math::sign(along);
}

float Joystick::horizontal() const { return snapped(input_.x, input_.y, snapX); }
float Joystick::vertical() const { return snapped(input_.y, input_.x, snapY); }

void Joystick::follow(const ui::PointerEvent& e) {
  ui::RectTransform* area = background.get() ? background.get() : getComponent<ui::RectTransform>();
  if (!area) return;
  const ui::Rect r = area->rect();
  // An area without size would divide by zero below.
  if (r.size.x <= 0 || r.size.y <= 0) return;
  const Vec2 local = area->screenToLocal(e.position) - r.center();
  setInput(local / (r.size * 0.5f));
}

void Joystick::describe(TypeBuilder<Joystick>& b) {
  b.field("handleRange", &Joystick::handleRange)
      .field("deadZone", &Joystick::deadZone)
      .field("axisOptions", &Joystick::axisOptions)
      .field("snapX", &Joystick::snapX)
      .field("snapY", &Joystick::snapY)
      .field("background", &Joystick::background)
      .field("handle", &Joystick::handle);
}

}  // namespace platform::joystick
