#include "platform/physics/TerrainCollider.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"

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
  // The grid lies as the drawn terrain does: turned about y and scaled, never tilted.
  const Transform& t = transform();
  const render::TerrainFrame f = render::TerrainFrame::of(t);
  // A terrain on the same object has said so already.
  if (std::string why = f.problem(sceneObject().path()); !why.empty() && !sceneObject().getComponent<render::Terrain>())
    log::warning("physics: " + why);
  if (!f.valid) return false;
  auto d = std::make_shared<HeightFieldData>();
  d->resolution = terrainData->resolution;
  d->cellSize = terrainData->cellSize;
  d->heights = terrainData->heights;
  d->scale = f.scale;
  // The collider's frame turns with the whole rotation; this undoes the tilt inside it.
  d->rotation = glm::normalize(glm::conjugate(t.rotation()) * f.yaw);
  out.type = ShapeType::HeightField;
  out.heightField = d;
  return true;
}

}  // namespace platform::physics
