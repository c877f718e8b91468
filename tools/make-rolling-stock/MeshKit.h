#pragma once
// Small solid-modelling kit for vehicle meshes: boxes, beams, prisms, surfaces of revolution and
// walls with window openings, each written into one sub-mesh with flat or creased normals.
#include <vector>

#include "platform/render/Mesh.h"

namespace stock {

using platform::Quat;
using platform::Vec2;
using platform::Vec3;

// An opening in a wall, in the wall's (along, up) coordinates; glazed ones get a pane.
struct Opening {
  float a0, a1, u0, u1;
  bool glazed = true;
};

class MeshKit {
 public:
  MeshKit(const char* name, int subMeshes);
  platform::render::Mesh& mesh() { return mesh_; }

  // Front faces point along the vertex normals: the winding is chosen from them.
  void quad(int sub, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n);
  void box(int sub, Vec3 lo, Vec3 hi);
  void box(int sub, Vec3 centre, Vec3 half, const Quat& rotation);
  // A square beam of the given thickness from a to b.
  void beam(int sub, Vec3 a, Vec3 b, float thickness);
  // A convex outline in the x/y plane swept along z; edges meeting at under 40° share normals.
  void prismZ(int sub, const std::vector<Vec2>& outline, float z0, float z1, bool caps = true);
  // A convex outline in the z/y plane swept along x.
  void prismX(int sub, const std::vector<Vec2>& outline, float x0, float x1, bool caps = true);
  // Profile (position along the axis, radius) turned about an axis through `centre`; `axis` is
  // 0 for x, 1 for y, 2 for z. The profile runs with the outside on its left (radius up).
  // `subs` gives each profile segment its sub-mesh (empty: all `sub`).
  void revolve(int sub, const std::vector<Vec2>& profile, Vec3 centre, int axis, int segments,
               const std::vector<int>& subs = {});
  void cylinder(int sub, Vec3 centre, int axis, float radius, float halfLength, int segments, bool caps = true);
  // A wall in the plane x = `x`, facing +x when `facing` > 0, spanning z a0…a1 and y u0…u1,
  // with openings; reveals of depth `depth` go inwards and panes sit `inset` in. A negative
  // sub-mesh leaves out the wall (panes only) or the panes.
  void wallX(int sub, int glassSub, float x, float facing, float a0, float a1, float u0, float u1,
             const std::vector<Opening>& openings, float depth, float inset);
  // The same for a wall in the plane z = `z`, spanning x a0…a1.
  void wallZ(int sub, int glassSub, float z, float facing, float a0, float a1, float u0, float u1,
             const std::vector<Opening>& openings, float depth, float inset);

  int triangles() const;

 private:
  std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv);
  void tri(int sub, std::uint32_t a, std::uint32_t b, std::uint32_t c);
  void sweep(int sub, const std::vector<Vec2>& outline, float s0, float s1, bool caps, bool alongZ);
  void wall(int sub, int glassSub, int axis, float at, float facing, float a0, float a1, float u0, float u1,
            const std::vector<Opening>& openings, float depth, float inset);
  platform::render::Mesh mesh_;
};

}  // namespace stock
