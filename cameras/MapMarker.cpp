/*
 * Scales the mark by the size of the first orthographic camera that draws its layer: with a
 * reference of 100, a size of 250 gives 2.5 and 50 gives 1. Without such a camera the last scale
 * stays.
 */
#include "cameras/MapMarker.h"

#include <algorithm>

#include "platform/render/Camera.h"

void MapMarker::describe(platform::TypeBuilder<MapMarker>& b) { b.field("referenceSize", &MapMarker::referenceSize); }
PLATFORM_REGISTER(MapMarker);

void MapMarker::afterFrame() {
  if (!(referenceSize > 0)) return;
  const int layer = sceneObject().layer();
  for (platform::render::Camera* cam : platform::render::Camera::allCameras()) {
    if (!cam->orthographic || !cam->drawsLayer(layer)) continue;
    const float s = std::max(1.0f, cam->orthographicSize / referenceSize);
    transform().setLocalScale({s, 1.0f, s});  // flat marks: only their footprint grows
    return;
  }
}
