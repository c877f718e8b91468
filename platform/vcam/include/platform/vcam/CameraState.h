#pragma once
// What a virtual camera hands the brain: a pose and a lens, and how two of them mix.
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace platform::vcam {

struct Lens {
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;

  template <class B> static void describe(B& b) {
    b.field("fieldOfView", &Lens::fieldOfView)
        .field("nearClipPlane", &Lens::nearClipPlane)
        .field("farClipPlane", &Lens::farClipPlane);
  }
};

struct CameraState {
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
  Lens lens;
};

// weight 0 gives `from`, 1 gives `to`; positions and lens values mix linearly, rotations by slerp.
CameraState mixStates(const CameraState& from, const CameraState& to, float weight);

}  // namespace platform::vcam
