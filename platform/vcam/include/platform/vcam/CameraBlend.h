#pragma once
// How the brain moves from one live camera to the next: style, duration and an optional curve.
#include "platform/core/FloatCurve.h"
#include "platform/core/Registry.h"

namespace platform::vcam {

enum class BlendStyle { Cut = 0, EaseInOut = 1, Linear = 2, Custom = 3 };

struct CameraBlend {
  BlendStyle style = BlendStyle::EaseInOut;
  float duration = 2.0f;  // seconds
  // For Custom: weight over normalised time, both 0 … 1 (values outside are clamped).
  FloatCurve customCurve;

  // A cut, or a blend too short to see.
  bool isCut() const { return style == BlendStyle::Cut || !(duration > 0.0f); }
  // Weight of the incoming camera `elapsed` seconds into the blend, 0 … 1.
  float weightAt(float elapsed) const;

  template <class B> static void describe(B& b) {
    b.field("style", &CameraBlend::style)
        .field("duration", &CameraBlend::duration)
        .field("customCurve", &CameraBlend::customCurve);
  }
};

}  // namespace platform::vcam
