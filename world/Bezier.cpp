/*
 * Evaluates quadratic and cubic Bezier curves, their derivatives and a cubic blend of rotations by
 * weighting the control values with Bernstein polynomials. The functions keep no state.
 */
#include "world/Bezier.h"

#include <algorithm>

namespace Varnock::Splines {

using platform::Quat;
using platform::Vec3;

namespace {
float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
}  // namespace

Vec3 Bezier::GetPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, float t) {
  t = clamp01(t);
  const float u = 1.0f - t;
  // The weights sum to 1, so the point stays within the control triangle: t = 0.5 gives 0.25, 0.5
  // and 0.25.
  return u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
}

Vec3 Bezier::GetFirstDerivative(const Vec3& p0, const Vec3& p1, const Vec3& p2, float t) {
  return 2.0f * (1.0f - t) * (p1 - p0) + 2.0f * t * (p2 - p1);
}

Vec3 Bezier::GetPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  t = clamp01(t);
  const float u = 1.0f - t;
  return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

Vec3 Bezier::GetFirstDerivative(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  t = clamp01(t);
  const float u = 1.0f - t;
  // The result is not a unit vector: its length is the rate of travel per unit of t. At t = 0 it
  // is 3 * (p1 - p0).
  return 3.0f * u * u * (p1 - p0) + 6.0f * u * t * (p2 - p1) + 3.0f * t * t * (p3 - p2);
}

Quat Bezier::GetPointRotation(const Quat& r0, const Quat& r1, const Quat& r2, const Quat& r3, float t) {
  t = clamp01(t);
  const float u = 1.0f - t;
  // The cubic point weights, applied to each component. The sum is returned without normalising:
  // two identities followed by two half turns about y give y = w = 0.5 at the middle, a length of
  // about 0.71.
  const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
  Quat q;
  q.x = a * r0.x + b * r1.x + c * r2.x + d * r3.x;
  q.y = a * r0.y + b * r1.y + c * r2.y + d * r3.y;
  q.z = a * r0.z + b * r1.z + c * r2.z + d * r3.z;
  q.w = a * r0.w + b * r1.w + c * r2.w + d * r3.w;
  return q;
}

}  // namespace Varnock::Splines
