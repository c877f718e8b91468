#pragma once
// How far running gear stands sideways from a track's centre line, seen from above.
#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "platform/core/Math.h"

namespace testsupport {

// Distance in the horizontal plane from `p` to the nearest segment of the polyline `points`.
inline float horizontalDistance(const std::vector<platform::Vec3>& points, const platform::Vec3& p) {
  float best = 1e9f;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const glm::vec2 a(points[i].x, points[i].z), b(points[i + 1].x, points[i + 1].z), q(p.x, p.z);
    const glm::vec2 ab = b - a;
    const float t = glm::dot(ab, ab) > 0 ? glm::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
    best = std::min(best, glm::length(a + ab * t - q));
  }
  return best;
}

}  // namespace testsupport
