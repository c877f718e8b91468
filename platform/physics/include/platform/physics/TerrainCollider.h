#pragma once
// The static collider of a terrain: the same height grid and triangles that the terrain draws,
// laid in the same frame (corner at the object's position, turned about y and scaled with it).
#include <memory>

#include "platform/physics/Components.h"
#include "platform/geometry/TerrainData.h"

namespace platform::physics {

class TerrainCollider : public ColliderBase {
 public:
  std::shared_ptr<geometry::TerrainData> terrainData;
  static void describe(TypeBuilder<TerrainCollider>& b);

 protected:
  bool shape(ShapeDesc& out, const Vec3& scale) const override;
};

}  // namespace platform::physics
