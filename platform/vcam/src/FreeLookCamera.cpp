/*
 * Places a camera around its follow target from two input axes. Each update moves the axes, turns
 * the vertical one into a height and radius, rotates that offset by the yaw, damps the position
 * and then aims from the result.
 */
#include "platform/vcam/FreeLookCamera.h"

#include <cmath>

#include "platform/core/SceneObject.h"

namespace platform::vcam {

PLATFORM_REGISTER(FreeLookCamera);

FreeLookCamera::FreeLookCamera() {
  verticalAxis.value = 0.5f;
  verticalAxis.minValue = 0.0f;
  verticalAxis.maxValue = 1.0f;
  verticalAxis.wrap = false;
  verticalAxis.maxSpeed = 2.0f;
  verticalAxis.inputName = "Mouse Y";
  verticalAxis.invertInput = true;  // dragging up lowers the camera, as if pulling it by a string
  horizontalAxis.inputName = "Mouse X";
}

Orbit FreeLookCamera::orbitAt(float vertical) const {
  const float v = math::clamp01(vertical);
  const Orbit& a = v < 0.5f ? lowOrbit : middleOrbit;
  const Orbit& b = v < 0.5f ? middleOrbit : highOrbit;
  // Each half of the axis is stretched to 0 … 1: by default 0.75 gives t 0.5, so height 4.75 and
  // radius 5.75.
  const float t = v < 0.5f ? v * 2.0f : (v - 0.5f) * 2.0f;
  return {math::lerpUnclamped(a.height, b.height, t), math::lerpUnclamped(a.radius, b.radius, t)};
}

void FreeLookCamera::computePose(float dt, Vec3& position, Quat& rotation) {
  verticalAxis.update(dt);
  horizontalAxis.update(dt);
  Transform* f = follow.get();
  // Without a follow target the pose stays as passed in, though the axes have already moved.
  if (!f) return;
  float yaw = horizontalAxis.value;
  if (followHeading) {
    const Vec3 fwd = f->forward();
    // A target facing straight up or down has no horizontal heading, so yaw then counts from the
    // world.
    if (std::fabs(fwd.x) + std::fabs(fwd.z) > 1e-5f) yaw += std::atan2(fwd.x, fwd.z) * math::kRad2Deg;
  }
  const Quat around = math::angleAxis(yaw, math::kUp);
  const Orbit o = orbitAt(verticalAxis.value);
  position = dampTowards(f->position() + around * Vec3(0.0f, o.height, -o.radius), around, dt);
  const Transform* aim = lookAt.get() ? lookAt.get() : f;
  // Aiming from the damped position keeps the target centred while the camera lags.
  rotation = aimAt(position, aim->position(), rotation);
}

void FreeLookCamera::describe(TypeBuilder<FreeLookCamera>& b) {
  describeBase(b);
  b.field("lowOrbit", &FreeLookCamera::lowOrbit)
      .field("middleOrbit", &FreeLookCamera::middleOrbit)
      .field("highOrbit", &FreeLookCamera::highOrbit)
      .field("verticalAxis", &FreeLookCamera::verticalAxis)
      .field("horizontalAxis", &FreeLookCamera::horizontalAxis)
      .field("followHeading", &FreeLookCamera::followHeading);
}

}  // namespace platform::vcam
