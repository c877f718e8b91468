#pragma once
// The output objects of the spline mesh renderer: one component per generated mesh (visible
// level, collider, indicator, minimap), each owning its mesh; plus the cap marker and the
// stand-alone per-object mesh holder.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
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
  virtual const std::shared_ptr<SplineMesh>& HeldMesh() const = 0;
  virtual void SetHeldMesh(std::shared_ptr<SplineMesh> mesh) = 0;
};

// What every output shares: the owner id and the held mesh.
class SMR_GeneratedOutput : public platform::Component, public IGeneratedMesh {
 public:
  int ownerID = 0;

  SplineMesh* Mesh() override { return OwnMesh(_mesh, instanceId(), ownerID); }
  platform::SceneObject* GameObject() override { return &sceneObject(); }
  const std::shared_ptr<SplineMesh>& HeldMesh() const override { return _mesh; }
  void SetHeldMesh(std::shared_ptr<SplineMesh> m) override { _mesh = std::move(m); }

 protected:
  std::shared_ptr<SplineMesh> _mesh;
};

class SMR_GeneratedMesh : public SMR_GeneratedOutput {
 public:
  MType mType = MType::Mesh;
  void SetMaterials(const std::vector<std::shared_ptr<SplineMaterial>>& materials, ShadowCastingMode castingMode);
  const std::vector<std::shared_ptr<SplineMaterial>>& Materials() const { return _materials; }
  ShadowCastingMode ShadowMode() const { return _shadowMode; }
  static void describe(platform::TypeBuilder<SMR_GeneratedMesh>& b);

 private:
  std::vector<std::shared_ptr<SplineMaterial>> _materials;
  ShadowCastingMode _shadowMode = ShadowCastingMode::On;
};

class SMR_GeneratedCollider : public SMR_GeneratedOutput {
 public:
  void SetPhysicMaterial(std::shared_ptr<SplinePhysicMaterial> physicMaterial) {
    _physicMaterial = std::move(physicMaterial);
  }
  const std::shared_ptr<SplinePhysicMaterial>& PhysicMaterial() const { return _physicMaterial; }
  // Track colliders follow the surface, so they are never convex.
  bool convex = false;
  static void describe(platform::TypeBuilder<SMR_GeneratedCollider>& b);

 private:
  std::shared_ptr<SplinePhysicMaterial> _physicMaterial;
};

class SMR_GeneratedIndicator : public SMR_GeneratedOutput {
 public:
  MType mType = MType::Idicator;
  void SetMaterials(const std::vector<std::shared_ptr<SplineMaterial>>& materials) { _materials = materials; }
  const std::vector<std::shared_ptr<SplineMaterial>>& Materials() const { return _materials; }
  static void describe(platform::TypeBuilder<SMR_GeneratedIndicator>& b);

 private:
  std::vector<std::shared_ptr<SplineMaterial>> _materials;
};

class SMR_GeneratedMiniMap : public SMR_GeneratedOutput {
 public:
  MType mType = MType::MiniMap;
  void SetMaterials(const std::vector<std::shared_ptr<SplineMaterial>>& materials) { _materials = materials; }
  const std::vector<std::shared_ptr<SplineMaterial>>& Materials() const { return _materials; }
  static void describe(platform::TypeBuilder<SMR_GeneratedMiniMap>& b);

 private:
  std::vector<std::shared_ptr<SplineMaterial>> _materials;
};

// A mesh of its own for any object, by the same per-object rule.
class UniqueMesh : public platform::Component {
 public:
  int ownerID = 0;
  SplineMesh* mesh() { return OwnMesh(_mesh, instanceId(), ownerID); }
  static void describe(platform::TypeBuilder<UniqueMesh>& b);

 private:
  std::shared_ptr<SplineMesh> _mesh;
};

// Marks the cap objects placed at the ends of a spline.
class SMR_MeshCapTag : public platform::Component {};

}  // namespace Varnock::Splines
