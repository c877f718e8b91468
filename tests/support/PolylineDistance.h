#pragma once
// How far a point stands from a track's sampled points, in three dimensions.
#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>

#include "world/OrientedPoint.h"

namespace testsupport {

// Distance from `p` to the nearest segment of the polyline through `points`' positions.
inline float polylineDistance(const std::vector<Varnock::Splines::OrientedPoint>& points, const platform::Vec3& p) {
  float best = 1e9f;
  for (size_t i = 1; i < points.size(); ++i) {
    const platform::Vec3 a = points[i - 1].Position(), ab = points[i].Position() - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    best = std::min(best, glm::length(p - (a + ab * t)));
  }
  return best;
}

}  // namespace testsupport
