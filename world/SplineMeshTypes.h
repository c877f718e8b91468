#pragma once
// The mesh, material and physics-material types the spline mesh renderer works with. They are
// the renderer's own once platform/render is built; until then a plain stand-in with the same
// members keeps generation and its tests independent of the renderer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

#if __has_include("platform/render/Mesh.h")
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
namespace Varnock::Splines {
using SplineMesh = platform::render::Mesh;
using SplineMaterial = platform::render::Material;
}  // namespace Varnock::Splines
#else
namespace Varnock::Splines {

struct SplineMeshBounds {
  platform::Vec3 center{0.0f};
  platform::Vec3 extents{0.0f};
  platform::Vec3 min() const { return center - extents; }
  platform::Vec3 max() const { return center + extents; }
};

class SplineMesh : public platform::Asset {
 public:
  std::string name;
  std::vector<platform::Vec3> vertices;
  std::vector<platform::Vec3> normals;
  std::vector<platform::Vec4> tangents;
  std::vector<platform::Vec2> uv;
  std::vector<platform::Vec2> uv2;
  std::vector<std::vector<std::uint32_t>> subMeshes;
  SplineMeshBounds bounds;

  int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
  void setSubMeshCount(int n) { subMeshes.resize(n < 0 ? 0 : n); }
  void setTriangles(std::vector<std::uint32_t> indices, int subMesh) {
    if (subMesh < 0) return;
    if (subMesh >= subMeshCount()) setSubMeshCount(subMesh + 1);
    subMeshes[subMesh] = std::move(indices);
  }
  void clear() {
    vertices.clear();
    normals.clear();
    tangents.clear();
    uv.clear();
    uv2.clear();
    subMeshes.clear();
    bounds = {};
  }
  void recalculateBounds() {
    if (vertices.empty()) {
      bounds = {};
      return;
    }
    platform::Vec3 lo = vertices[0], hi = vertices[0];
    for (auto& v : vertices) lo = glm::min(lo, v), hi = glm::max(hi, v);
    bounds = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  }
  void markDirty() { ++revision; }
  std::uint64_t revision = 1;
};

class SplineMaterial : public platform::Asset {
 public:
  std::string name;
};

}  // namespace Varnock::Splines
#endif

namespace Varnock::Splines {
// Stand-in until the physics layer names its material type.
class SplinePhysicMaterial : public platform::Asset {};
// How a visible output casts shadows.
enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
}  // namespace Varnock::Splines
