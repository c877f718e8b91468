#pragma once
// The line a rail collider was swept from, on its running surface, sampled about every half metre
// in the collider's own frame and run a few metres past open ends: the physics layer guides
// bogies along it and sweeps the running strip (`width` across) from it.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace Varnock::Splines {

struct RailCentreLine {
  std::vector<platform::Vec3> position;
  std::vector<platform::Vec3> tangent;  // unit, in the direction of the spline
  std::vector<platform::Vec3> up;       // unit, normal to the running surface
  float width = 0.0f;
  std::size_t size() const { return position.size(); }
  void clear() {
    width = 0.0f;
    position.clear();
    tangent.clear();
    up.clear();
  }

  static constexpr float kSpacing = 0.5f;
  static constexpr float kOverrun = 3.0f;  // past each open end

  template <class B> static void describe(B& b) {
    b.field("position", &RailCentreLine::position).field("tangent", &RailCentreLine::tangent).field("up", &RailCentreLine::up)
        .field("width", &RailCentreLine::width);
  }
};

}  // namespace Varnock::Splines
