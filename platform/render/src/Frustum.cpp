/*
 * Extracts six inward-facing planes from a view-projection matrix and tests boxes against them to
 * skip what cannot be seen.
 */
#include "platform/render/Frustum.h"

namespace platform::render {

Frustum Frustum::fromMatrix(const Mat4& m) {
  // Rows of the matrix (glm is column-major: m[col][row]).
  auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Frustum f;
  // Clip space keeps -w <= x <= w, so r3 + r0 is the left plane and r3 - r0 the right; y and z
  // follow suit.
  f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (auto& p : f.planes) {
    float len = glm::length(Vec3(p));
    if (len > 0) p /= len;
  }
  return f;
}

bool Frustum::intersects(const Bounds& b) const {
  for (const Vec4& p : planes) {
    Vec3 n(p);
    // The box's reach along the plane normal. A box wholly behind one plane is rejected; one near
    // a corner may pass although it is outside.
    float r = glm::dot(b.extents, glm::abs(n));
    if (glm::dot(n, b.center) + p.w + r < 0.0f) return false;
  }
  return true;
}

}  // namespace platform::render
