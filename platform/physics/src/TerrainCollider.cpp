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
  const geometry::TerrainFrame f = geometry::TerrainFrame::of(t);
  // A terrain on the same object has said so already (found by name: the physics does not know
  // the renderer's classes).
  bool drawnHere = false;
  for (auto& c : sceneObject().components()) drawnHere = drawnHere || c->typeName() == "Terrain";
  if (std::string why = f.problem(sceneObject().path()); !why.empty() && !drawnHere) log::warning("physics: " + why);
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
