#pragma once
// Six clip planes of a view-projection matrix, for culling boxes.
#include <array>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace platform::render {

struct Frustum {
  std::array<Vec4, 6> planes;  // ax + by + cz + d >= 0 inside; left, right, bottom, top, near, far

  static Frustum fromMatrix(const Mat4& viewProjection);
  bool intersects(const Bounds& b) const;
};

}  // namespace platform::render
