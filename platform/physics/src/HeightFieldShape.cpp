// The height-field shape of terrain colliders.
#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/World.h"

namespace platform::physics {

namespace {
// Bullet centres a height field on its box; the compound moves sample 0 back to the origin.
// The height field keeps a pointer to the heights, so the compound owns a copy of the data.
class HeightFieldCompound final : public btCompoundShape {
 public:
  explicit HeightFieldCompound(std::shared_ptr<const HeightFieldData> d) : btCompoundShape(false), data(std::move(d)) {}
  ~HeightFieldCompound() override = default;
  std::shared_ptr<const HeightFieldData> data;
  std::unique_ptr<btHeightfieldTerrainShape> field;
};
}  // namespace

std::unique_ptr<btCollisionShape> makeHeightFieldShape(const HeightFieldData* d, const std::string& name) {
  const std::size_t n = d ? std::size_t(d->resolution) * std::size_t(std::max(d->resolution, 0)) : 0;
  if (!d || d->resolution < 2 || !(d->cellSize > 0) || d->heights.size() != n) {
    log::warning("physics: terrain collider without a valid height grid on " + name + "; it is disabled");
    return nullptr;
  }
  for (float h : d->heights)
    if (!std::isfinite(h)) {
      log::warning("physics: terrain collider with non-finite heights on " + name + "; it is disabled");
      return nullptr;
    }
  auto shape = std::make_unique<HeightFieldCompound>(std::make_shared<HeightFieldData>(*d));
  const auto& heights = shape->data->heights;
  auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
  float minH = *lo, maxH = std::max(*hi, *lo + 1e-3f);
  // Its default split of each cell runs from (x + 1, z) to (x, z + 1), as the terrain draws it.
  shape->field = std::make_unique<btHeightfieldTerrainShape>(d->resolution, d->resolution, heights.data(), 1.0f, minH,
                                                             maxH, 1, PHY_FLOAT, false);
  const Vec3 s = d->scale;
  shape->field->setLocalScaling(btVector3(d->cellSize * s.x, s.y, d->cellSize * s.z));
  shape->field->setMargin(0.0f);
  const float half = 0.5f * float(d->resolution - 1) * d->cellSize;
  const Vec3 centre = d->rotation * Vec3(half * s.x, 0.5f * (minH + maxH) * s.y, half * s.z);
  const Quat& q = d->rotation;
  btTransform offset(btQuaternion(q.x, q.y, q.z, q.w), btVector3(centre.x, centre.y, centre.z));
  shape->addChildShape(offset, shape->field.get());
  return shape;
}

}  // namespace platform::physics
