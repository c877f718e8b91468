#pragma once
// The output objects of the spline mesh renderer: one component per generated mesh (visible
// level, collider, indicator, minimap), each owning its mesh; plus the cap marker and the
// stand-alone per-object mesh holder.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "world/RailCentreLine.h"
#include "world/SplineMeshTypes.h"

namespace Varnock::Splines {

enum class MType { Mesh = 0, Idicator = 1, MiniMap = 2 };

// The per-object mesh rule: the holder's instance id names its mesh, so a copied object gets a
// mesh of its own on first use instead of sharing the one of the object it was copied from.
SplineMesh* OwnMesh(std::shared_ptr<SplineMesh>& mesh, int instanceId, int& ownerID);

class IGeneratedMesh {
 public:
  virtual ~IGeneratedMesh() = default;
  virtual SplineMesh* Mesh() = 0;
  virtual platform::SceneObject* GameObject() = 0;
  // The mesh as held now, without the ownership check (what content stores).
  virtual std::shared_ptr<SplineMesh> HeldMesh() = 0;
};

// What every output shares: the owner id and the place its mesh is held.
class SMR_GeneratedOutput : public platform::Component, public IGeneratedMesh {
 public:
  int ownerID = 0;

  SplineMesh* Mesh() override { return OwnMesh(MeshSlot(), instanceId(), ownerID); }
  platform::SceneObject* GameObject() override { return &sceneObject(); }
  std::shared_ptr<SplineMesh> HeldMesh() override { return MeshSlot(); }

 protected:
  // Where the mesh lives: the object's mesh filter for drawn outputs, or the component itself.
  virtual std::shared_ptr<SplineMesh>& MeshSlot() { return _mesh; }
  std::shared_ptr<SplineMesh> _mesh;
};

// A drawn output: its mesh sits in the object's mesh filter, its materials in the renderer.
class SMR_DrawnOutput : public SMR_GeneratedOutput {
 public:
  void SetMaterials(const std::vector<std::shared_ptr<SplineMaterial>>& materials);
  std::vector<std::shared_ptr<SplineMaterial>> Materials() const;
  platform::render::MeshFilter* meshFilter();
  platform::render::MeshRenderer* meshRenderer();

 protected:
  std::shared_ptr<SplineMesh>& MeshSlot() override { return meshFilter()->mesh; }

 private:
  platform::Ref<platform::render::MeshFilter> _meshFilter;
  platform::Ref<platform::render::MeshRenderer> _meshRenderer;
};

class SMR_GeneratedMesh : public SMR_DrawnOutput {
 public:
  MType mType = MType::Mesh;
  void SetMaterials(const std::vector<std::shared_ptr<SplineMaterial>>& materials, ShadowCastingMode castingMode);
  ShadowCastingMode ShadowMode() const;
  static void describe(platform::TypeBuilder<SMR_GeneratedMesh>& b);
};

class SMR_GeneratedCollider : public SMR_GeneratedOutput {
 public:
  void SetPhysicMaterial(std::shared_ptr<SplinePhysicMaterial> physicMaterial);
  const std::shared_ptr<SplinePhysicMaterial>& PhysicMaterial() const { return _physicMaterial; }
  // Stores the line the running strip is swept from (and hands it to the rail collider).
  void SetCentreLine(RailCentreLine line);
  // The centre line as stored in the rail collider.
  RailCentreLine CentreLine();
  // Track colliders follow the surface, so they are never convex.
  bool convex = false;
  // The physics collider of this output: the running strip swept along the centre line.
  platform::physics::RailCollider* meshCollider();
  static void describe(platform::TypeBuilder<SMR_GeneratedCollider>& b);

 private:
  std::shared_ptr<SplinePhysicMaterial> _physicMaterial;
  RailCentreLine centreLine;
  platform::Ref<platform::physics::RailCollider> _meshCollider;
};

class SMR_GeneratedIndicator : public SMR_DrawnOutput {
 public:
  MType mType = MType::Idicator;
  static void describe(platform::TypeBuilder<SMR_GeneratedIndicator>& b);
};

class SMR_GeneratedMiniMap : public SMR_DrawnOutput {
 public:
  MType mType = MType::MiniMap;
  static void describe(platform::TypeBuilder<SMR_GeneratedMiniMap>& b);
};

// A mesh of its own for any object, by the same per-object rule.
class UniqueMesh : public platform::Component {
 public:
  int ownerID = 0;
  // The object's mesh filter, added when it has none.
  platform::render::MeshFilter* meshFilter();
  // The object's own mesh, held by its mesh filter so that it is the mesh drawn.
  SplineMesh* mesh();
  static void describe(platform::TypeBuilder<UniqueMesh>& b);

 private:
  platform::Ref<platform::render::MeshFilter> _meshFilter;
  std::shared_ptr<SplineMesh> _mesh;
};

// Marks the cap objects placed at the ends of a spline.
class SMR_MeshCapTag : public platform::Component {};

}  // namespace Varnock::Splines
