#pragma once
// Quadratic and cubic Bezier formulas, and the cubic blend of control-point rotations.
#include "platform/core/Math.h"

namespace Varnock::Splines {

class Bezier {
 public:
  // Quadratic point, t clamped to [0, 1].
  static platform::Vec3 GetPoint(const platform::Vec3& p0, const platform::Vec3& p1, const platform::Vec3& p2,
                                 float t);
  // Quadratic first derivative; t is not clamped.
  static platform::Vec3 GetFirstDerivative(const platform::Vec3& p0, const platform::Vec3& p1,
                                           const platform::Vec3& p2, float t);
  // Cubic point, t clamped to [0, 1].
  static platform::Vec3 GetPoint(const platform::Vec3& p0, const platform::Vec3& p1, const platform::Vec3& p2,
                                 const platform::Vec3& p3, float t);
  // Cubic first derivative, t clamped to [0, 1].
  static platform::Vec3 GetFirstDerivative(const platform::Vec3& p0, const platform::Vec3& p1,
                                           const platform::Vec3& p2, const platform::Vec3& p3, float t);
  // Cubic blend of four rotations taken as 4-vectors; not renormalised, so four equal rotations
  // give that rotation exactly.
  static platform::Quat GetPointRotation(const platform::Quat& r0, const platform::Quat& r1,
                                         const platform::Quat& r2, const platform::Quat& r3, float t);
};

}  // namespace Varnock::Splines
