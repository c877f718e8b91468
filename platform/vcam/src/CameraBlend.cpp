#include "platform/vcam/CameraBlend.h"

#include "platform/core/Math.h"

namespace platform::vcam {

float CameraBlend::weightAt(float elapsed) const {
  if (isCut()) return 1.0f;
  const float t = math::clamp01(elapsed / duration);
  switch (style) {
    case BlendStyle::Linear: return t;
    case BlendStyle::EaseInOut: return t * t * (3.0f - 2.0f * t);
    case BlendStyle::Custom:
      // A blend always ends on the incoming camera, whatever the curve's last key says.
      return t >= 1.0f ? 1.0f : math::clamp01(customCurve.evaluate(t));
    case BlendStyle::Cut: break;
  }
  return 1.0f;
}

}  // namespace platform::vcam
