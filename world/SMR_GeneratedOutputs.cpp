/*
 * Gives each generated output object a mesh of its own and finds or adds the components that draw
 * it or collide with it. Callers ask an output for its mesh, which passes through OwnMesh(), and
 * then set materials or, for a collider, the centre line. Drawn outputs keep the mesh in the mesh
 * filter, so what is edited is what is drawn. The collider output passes its line on to a rail
 * collider and reads it back from there.
 */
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
  // Either test alone can miss a copied object, so both the id and the name must match. A holder
  // with id 57 that finds "Mesh [42]" gets a new, empty mesh, which the caller has to fill; the
  // old one stays with its other holders.
  if (previous != instanceId || !mesh || mesh->name != name) {
    mesh = std::make_shared<SplineMesh>();
    mesh->name = name;
  }
  return mesh.get();
}

render::MeshFilter* SMR_DrawnOutput::meshFilter() {
  // Looks for an existing filter before adding one, then remembers it for later calls.
  if (!_meshFilter) {
    auto* f = getComponent<render::MeshFilter>();
    _meshFilter.reset(f ? f : sceneObject().addComponent<render::MeshFilter>());
  }
  return _meshFilter.get();
}

render::MeshRenderer* SMR_DrawnOutput::meshRenderer() {
  if (!_meshRenderer) {
    auto* r = getComponent<render::MeshRenderer>();
    _meshRenderer.reset(r ? r : sceneObject().addComponent<render::MeshRenderer>());
  }
  return _meshRenderer.get();
}

void SMR_DrawnOutput::SetMaterials(const std::vector<std::shared_ptr<SplineMaterial>>& materials) {
  meshRenderer()->setMaterials(materials);
}

std::vector<std::shared_ptr<SplineMaterial>> SMR_DrawnOutput::Materials() const {
  // Reading must not change the object, so a missing renderer gives an empty list here instead of
  // being added.
  auto* r = getComponent<render::MeshRenderer>();
  return r ? r->materials : std::vector<std::shared_ptr<SplineMaterial>>{};
}

void SMR_GeneratedMesh::SetMaterials(const std::vector<std::shared_ptr<SplineMaterial>>& materials,
                                     ShadowCastingMode castingMode) {
  meshRenderer()->setMaterials(materials);
  meshRenderer()->shadowCastingMode = castingMode;
}

ShadowCastingMode SMR_GeneratedMesh::ShadowMode() const {
  auto* r = getComponent<render::MeshRenderer>();
  // Without a renderer the answer is On.
  return r ? r->shadowCastingMode : ShadowCastingMode::On;
}

// The mesh and materials are stored by the mesh filter and renderer; the owner id stays out of
// content because instance ids differ from run to run (baked files would change every bake).
void SMR_GeneratedMesh::describe(TypeBuilder<SMR_GeneratedMesh>& b) { b.field("mType", &SMR_GeneratedMesh::mType); }
void SMR_GeneratedIndicator::describe(TypeBuilder<SMR_GeneratedIndicator>& b) {
  b.field("mType", &SMR_GeneratedIndicator::mType);
}
void SMR_GeneratedMiniMap::describe(TypeBuilder<SMR_GeneratedMiniMap>& b) {
  b.field("mType", &SMR_GeneratedMiniMap::mType);
}

physics::RailCollider* SMR_GeneratedCollider::meshCollider() {
  if (!_meshCollider) {
    auto* c = getComponent<physics::RailCollider>();
    _meshCollider.reset(c ? c : sceneObject().addComponent<physics::RailCollider>());
  }
  return _meshCollider.get();
}

void SMR_GeneratedCollider::SetPhysicMaterial(std::shared_ptr<SplinePhysicMaterial> physicMaterial) {
  // Kept here as well because describe() stores this member.
  _physicMaterial = std::move(physicMaterial);
  meshCollider()->setMaterial(_physicMaterial);
}

// The rail collider keeps the line; this component's own copy stays empty so it is stored once.
void SMR_GeneratedCollider::SetCentreLine(RailCentreLine line) {
  centreLine.clear();
  physics::RailCollider* rail = meshCollider();
  rail->positions = std::move(line.position);
  rail->tangents = std::move(line.tangent);
  rail->ups = std::move(line.up);
  rail->width = line.width;
  // Called last, once positions, tangents, ups and width all belong to the same line.
  rail->refresh();
}

RailCentreLine SMR_GeneratedCollider::CentreLine() {
  physics::RailCollider* rail = meshCollider();
  RailCentreLine line;
  line.position = rail->positions;
  line.tangent = rail->tangents;
  line.up = rail->ups;
  line.width = rail->width;
  return line;
}

// The centre line lives in the rail collider; this component's field stays empty.
void SMR_GeneratedCollider::describe(TypeBuilder<SMR_GeneratedCollider>& b) {
  b.field("_mesh", &SMR_GeneratedCollider::_mesh)
      .field("_physicMaterial", &SMR_GeneratedCollider::_physicMaterial)
      .field("centreLine", &SMR_GeneratedCollider::centreLine);
}

render::MeshFilter* UniqueMesh::meshFilter() {
  if (!_meshFilter) {
    auto* f = getComponent<render::MeshFilter>();
    _meshFilter.reset(f ? f : sceneObject().addComponent<render::MeshFilter>());
  }
  return _meshFilter.get();
}

SplineMesh* UniqueMesh::mesh() {
  render::MeshFilter* filter = meshFilter();
  SplineMesh* m = OwnMesh(filter->mesh, instanceId(), ownerID);
  // Copied after OwnMesh(), which may have replaced the filter's mesh; describe() stores this
  // member, so it has to name the current one.
  _mesh = filter->mesh;
  return m;
}

void UniqueMesh::describe(TypeBuilder<UniqueMesh>& b) { b.field("_mesh", &UniqueMesh::_mesh); }

}  // namespace Varnock::Splines
