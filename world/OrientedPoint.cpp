/*
 * Derives the right axis from the stored up and forward, not from the rotation, and lists the
 * stored fields for the type builder.
 */
#include "world/OrientedPoint.h"

namespace Varnock::Splines {

platform::Vec3 OrientedPoint::Right() const { return platform::math::normalized(glm::cross(_up, _forward)); }

void OrientedPoint::describe(platform::TypeBuilder<OrientedPoint>& b) {
  b.field("_position", &OrientedPoint::_position)
      .field("_rotation", &OrientedPoint::_rotation)
      .field("_up", &OrientedPoint::_up)
      .field("_forward", &OrientedPoint::_forward);
}

}  // namespace Varnock::Splines
