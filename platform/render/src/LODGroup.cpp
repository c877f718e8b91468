/*
 * Picks which level of detail a camera sees from how much of the view's height the group fills.
 * recalculateBounds stores a size and centre in the object's own units, screenRatio turns them
 * into a ratio for one camera, and selectLevel compares it with each level's threshold in list
 * order.
 */
#include "platform/render/LODGroup.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace platform::render {

void LODGroup::recalculateBounds() {
  bool any = false;
  Bounds all;
  for (auto& lod : lods)
    for (auto& r : lod.renderers) {
      Bounds b;
      if (!r || !r->worldBounds(b)) continue;
      if (!any) all = b, any = true;
      else all.encapsulate(b);
    }
  if (!any) return;
  localReferencePoint = transform().inverseTransformPoint(all.center);
  Vec3 s = all.size(), sc = transform().lossyScale();
  float scale = std::max({std::abs(sc.x), std::abs(sc.y), std::abs(sc.z)});
  // Dividing by the scale undoes what screenRatio multiplies back: 6 world units at scale 2 store
  // 3.
  size = std::max({s.x, s.y, s.z}) / (scale > 0 ? scale : 1.0f);
}

float LODGroup::screenRatio(const Camera& camera) const {
  Vec3 centre = transform().transformPoint(localReferencePoint);
  Vec3 sc = transform().lossyScale();
  // size is kept in the object's own units, like the reference point
  float worldSize = size * std::max({std::abs(sc.x), std::abs(sc.y), std::abs(sc.z)});
  if (camera.orthographic) return camera.orthographicSize > 0 ? worldSize / (2.0f * camera.orthographicSize) : 1.0f;
  float d = glm::length(centre - camera.transform().position());
  float halfFov = std::tan(camera.fieldOfView * 0.5f * math::kDeg2Rad);
  // At the reference point the division would blow up, so the ratio is simply huge.
  if (d * halfFov <= 1e-6f) return 1e6f;
  return worldSize / (2.0f * d * halfFov);
}

int LODGroup::selectLevel(const std::vector<LOD>& lods, float ratio, float lodBias) {
  // A ratio of 0.3 with bias 2 counts as 0.6, passing a 0.5 threshold it would otherwise miss.
  float r = ratio * (lodBias > 0 ? lodBias : 1.0f);
  for (size_t i = 0; i < lods.size(); ++i)
    if (r >= lods[i].screenRelativeTransitionHeight) return static_cast<int>(i);
  return -1;
}

int LODGroup::selectLevel(const Camera& camera, float lodBias) const {
  return selectLevel(lods, screenRatio(camera), lodBias);
}

}  // namespace platform::render
