#pragma once
// A shared content asset that says what a spline mesh renderer generates: base meshes of every
// level of detail, colliders, minimap and indicator meshes, their materials, and the end caps.
#include <memory>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Content.h"
#include "platform/core/Registry.h"
#include "world/SplineMeshTypes.h"

namespace Varnock::Splines {

class SMR_MeshGenerationProfile : public platform::DataAsset {
 public:
  float cullingRatio = 0.05f;
  std::vector<std::shared_ptr<SplineMesh>> baseMeshLODS;
  ShadowCastingMode shadowMode = ShadowCastingMode::On;
  std::vector<std::shared_ptr<SplineMesh>> idicatorMeshes;
  std::vector<std::shared_ptr<SplineMaterial>> idicatorMats;
  std::vector<std::shared_ptr<SplineMesh>> miniMapMeshes;
  std::vector<std::shared_ptr<SplineMaterial>> minimapMats;
  std::vector<std::shared_ptr<SplineMaterial>> materials;
  std::vector<std::shared_ptr<SplineMesh>> meshColliders;
  std::vector<std::shared_ptr<SplinePhysicMaterial>> physicMaterials;
  platform::Template startCap;
  platform::Template endCap;

  static void describe(platform::TypeBuilder<SMR_MeshGenerationProfile>& b);
};

}  // namespace Varnock::Splines
