#pragma once
// Small track set-ups for the world tests: an authoring engine, base meshes and splines.
#include <memory>

#include "platform/core/Engine.h"
#include "world/SMR_MeshGenerationProfile.h"
#include "world/Spline.h"
#include "world/SplineMeshRenderer.h"

namespace trackfix {

using namespace Varnock::Splines;
using platform::Vec3;

// A flat plank on x in [-1, 1] at y = 0 running from zMin to zMax; uv depends on x only, so
// consecutive copies weld at their touching edges.
std::shared_ptr<SplineMesh> plank(float zMin, float zMax, bool uvMapped = true, const char* name = "Plank");
// A plank with one extra row of vertices at z = (zMin + zMax) / 2.
std::shared_ptr<SplineMesh> plankWithMiddle(float zMin, float zMax);
// A strip with `quads` quads across x, at z = -0.5 … 0.5: 2 (quads + 1) vertices.
std::shared_ptr<SplineMesh> wideStrip(int quads);

std::shared_ptr<SMR_MeshGenerationProfile> profileWith(std::shared_ptr<SplineMesh> base, int lods = 1);

struct Track {
  platform::SceneObject* object = nullptr;
  Spline* spline = nullptr;
  SplineMeshRenderer* renderer = nullptr;
};

// An object with a default (straight, 15 units along +z) spline and a renderer without profile.
Track straightTrack(platform::Engine& engine, const char* name = "Track");
// A quarter circle of radius r in the x/z plane from (0, 0, 0) heading +z, turning towards +x.
void quarterCircle(Spline& s, float r);

}  // namespace trackfix
