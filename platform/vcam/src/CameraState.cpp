/*
 * Mixes two camera poses and lenses with one shared weight, so position, rotation and lens arrive
 * together.
 */
#include "platform/vcam/CameraState.h"

namespace platform::vcam {

CameraState mixStates(const CameraState& from, const CameraState& to, float weight) {
  // Clamped, so a weight of 1.2 gives `to`, not a pose beyond it.
  const float w = math::clamp01(weight);
  CameraState s;
  s.position = math::lerp(from.position, to.position, w);
  s.rotation = math::slerp(from.rotation, to.rotation, w);
  s.lens.fieldOfView = math::lerp(from.lens.fieldOfView, to.lens.fieldOfView, w);
  s.lens.nearClipPlane = math::lerp(from.lens.nearClipPlane, to.lens.nearClipPlane, w);
  s.lens.farClipPlane = math::lerp(from.lens.farClipPlane, to.lens.farClipPlane, w);
  return s;
}

}  // namespace platform::vcam
