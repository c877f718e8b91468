#include "world/SMR_GeneratedOutputs.h"

#include "platform/core/SceneObject.h"

namespace Varnock::Splines {

using namespace platform;

PLATFORM_REGISTER(SMR_GeneratedMesh);
PLATFORM_REGISTER(SMR_GeneratedCollider);
PLATFORM_REGISTER(SMR_GeneratedIndicator);
PLATFORM_REGISTER(SMR_GeneratedMiniMap);
PLATFORM_REGISTER(UniqueMesh);
PLATFORM_REGISTER(SMR_MeshCapTag);

SplineMesh* OwnMesh(std::shared_ptr<SplineMesh>& mesh, int instanceId, int& ownerID) {
  const int previous = ownerID;
  ownerID = instanceId;
  const std::string name = "Mesh [" + std::to_string(instanceId) + "]";
  if (previous != instanceId || !mesh || mesh->name != name) {
    mesh = std::make_shared<SplineMesh>();
    mesh->name = name;
  }
  return mesh.get();
}

void SMR_GeneratedMesh::SetMaterials(const std::vector<std::shared_ptr<SplineMaterial>>& materials,
                                     ShadowCastingMode castingMode) {
  _materials = materials;
  _shadowMode = castingMode;
}

// The owner id stays out of content: instance ids differ from run to run (baked files would
// change on every bake), and a loaded output takes a fresh mesh on its next generation anyway.
void SMR_GeneratedMesh::describe(TypeBuilder<SMR_GeneratedMesh>& b) {
  b.field("mType", &SMR_GeneratedMesh::mType)
      .field("_mesh", &SMR_GeneratedMesh::_mesh)
      .field("_materials", &SMR_GeneratedMesh::_materials)
      .field("_shadowMode", &SMR_GeneratedMesh::_shadowMode);
}

void SMR_GeneratedCollider::describe(TypeBuilder<SMR_GeneratedCollider>& b) {
  b.field("_mesh", &SMR_GeneratedCollider::_mesh).field("_physicMaterial", &SMR_GeneratedCollider::_physicMaterial);
}

void SMR_GeneratedIndicator::describe(TypeBuilder<SMR_GeneratedIndicator>& b) {
  b.field("mType", &SMR_GeneratedIndicator::mType)
      .field("_mesh", &SMR_GeneratedIndicator::_mesh)
      .field("_materials", &SMR_GeneratedIndicator::_materials);
}

void SMR_GeneratedMiniMap::describe(TypeBuilder<SMR_GeneratedMiniMap>& b) {
  b.field("mType", &SMR_GeneratedMiniMap::mType)
      .field("_mesh", &SMR_GeneratedMiniMap::_mesh)
      .field("_materials", &SMR_GeneratedMiniMap::_materials);
}

void UniqueMesh::describe(TypeBuilder<UniqueMesh>& b) { b.field("_mesh", &UniqueMesh::_mesh); }

}  // namespace Varnock::Splines
