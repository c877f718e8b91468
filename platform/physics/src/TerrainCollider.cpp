#include "platform/physics/TerrainCollider.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace platform::physics {

PLATFORM_REGISTER(TerrainCollider);

void TerrainCollider::describe(TypeBuilder<TerrainCollider>& b) {
  describeBase(b);
  b.field("terrainData", &TerrainCollider::terrainData);
}

bool TerrainCollider::shape(ShapeDesc& out, const Vec3&) const {
  if (attachedRigidbody()) {
    log::warning("physics: terrain collider on " + sceneObject().name() + " is under a rigid body; terrain is static");
    return false;
  }
  if (!terrainData) return false;
  auto d = std::make_shared<HeightFieldData>();
  d->resolution = terrainData->resolution;
  d->cellSize = terrainData->cellSize;
  d->heights = terrainData->heights;
  out.type = ShapeType::HeightField;
  out.heightField = d;
  return true;
}

}  // namespace platform::physics
