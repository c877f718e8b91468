/*
 * Registers the mesh generation profile and ties its members to the names they are stored under.
 * Those names, spelling included, are the keys of saved profiles, so a member can be renamed
 * freely but its key can't without converting content.
 */
#include "world/SMR_MeshGenerationProfile.h"

namespace Varnock::Splines {

PLATFORM_REGISTER(SMR_MeshGenerationProfile);

void SMR_MeshGenerationProfile::describe(platform::TypeBuilder<SMR_MeshGenerationProfile>& b) {
  using P = SMR_MeshGenerationProfile;
  b.field("cullingRatio", &P::cullingRatio)
      .field("baseMeshLODS", &P::baseMeshLODS)
      .field("shadowMode", &P::shadowMode)
      .field("idicatorMeshes", &P::idicatorMeshes)
      .field("idicatorMats", &P::idicatorMats)
      .field("miniMapMeshes", &P::miniMapMeshes)
      .field("minimapMats", &P::minimapMats)
      .field("materials", &P::materials)
      .field("meshColliders", &P::meshColliders)
      .field("physicMaterials", &P::physicMaterials)
      .field("startCap", &P::startCap)
      .field("endCap", &P::endCap);
}

}  // namespace Varnock::Splines
