#pragma once
// Named constants shared by the spline tools.

namespace Varnock::Splines {

struct SplineDefaultValues {
  static constexpr int StepsPerCurve = 10;
  static constexpr float DirectionScale = 0.5f;
};

}  // namespace Varnock::Splines
