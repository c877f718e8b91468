/*
 * Builds one segment of track as meshes by drawing cross-sections out along z. A sweep turns each
 * edge of an outline into one flat quad; the flat strips are sweeps of a single edge, while the
 * full track combines a swept bed and rails with sleeper boxes. Main line and branch share one
 * builder and differ only in name and bed height.
 */
#include "TrackMeshes.h"

#include <utility>

#include "platform/core/Math.h"

namespace trackmeshes {

using platform::Vec2;
using platform::Vec3;
using Varnock::Splines::SplineMesh;
using D = TrackDimensions;

namespace {

constexpr float kZ0 = -0.5f * D::kSegmentLength, kZ1 = 0.5f * D::kSegmentLength;

std::shared_ptr<SplineMesh> newMesh(const char* name, int subMeshes) {
  auto m = std::make_shared<SplineMesh>();
  m->name = name;
  m->setSubMeshCount(subMeshes);
  return m;
}

// Sweeps a cross-section polyline along the whole segment. The outline runs clockwise seen from
// +z (left side up, over the top, right side down), so each edge faces (-dy, dx). Texture v is 0
// at both ends so one segment's end ring welds to the next one's start ring.
void sweep(SplineMesh& m, int sub, const std::vector<Vec2>& outline, float x0 = 0.0f) {
  // Runs on across the edges, so the texture's u is the distance along the outline. An edge going
  // towards +x gets the normal (0, 1) and faces up; an outline of n points gives n - 1 quads.
  float u = 0.0f;
  for (size_t i = 0; i + 1 < outline.size(); ++i) {
    const Vec2 a = outline[i] + Vec2(x0, 0), b = outline[i + 1] + Vec2(x0, 0);
    const Vec2 e = b - a;
    const float len = glm::length(e);
    const Vec3 n = platform::math::normalized(Vec3(-e.y, e.x, 0.0f));
    const Vec3 p[4] = {Vec3(a, kZ0), Vec3(b, kZ0), Vec3(b, kZ1), Vec3(a, kZ1)};
    const Vec2 uv[4] = {Vec2(u, 0), Vec2(u + len, 0), Vec2(u + len, 0), Vec2(u, 0)};
    tracksection::quad(m, sub, p, n, uv);
    u += len;
  }
}

std::shared_ptr<SplineMesh> strip(const char* name, float halfWidth, float y) {
  auto m = newMesh(name, 1);
  sweep(*m, 0, {Vec2(-halfWidth, y), Vec2(halfWidth, y)});
  m->recalculateBounds();
  return m;
}

}  // namespace

namespace {
// The mesh keeps three sub-meshes at each level, even at level 2 where the sleepers are left out,
// so the rails stay at index 2.
std::shared_ptr<SplineMesh> level(const char* name, int lod, float bedTop) {
  auto m = newMesh(name, 3);
  sweep(*m, 0, tracksection::ballastOutline(bedTop));
  if (lod <= 1) {
    // Centres at a quarter of the length from the middle, -0.3 and 0.3 for a 1.2 m segment, keep
    // the sleepers 0.6 m apart across the joins as well.
    for (float zc : {-0.25f * D::kSegmentLength, 0.25f * D::kSegmentLength})
      tracksection::box(*m, 1, Vec3(-D::kSleeperHalfLength, bedTop, zc - D::kSleeperHalfWidth),
                        Vec3(D::kSleeperHalfLength, D::kSleeperTop, zc + D::kSleeperHalfWidth), lod == 0);
  }
  for (float side : {-1.0f, 1.0f}) sweep(*m, 2, tracksection::railOutline(lod), side * tracksection::railCentre());
  m->recalculateBounds();
  return m;
}
// Levels outside 0 to 2 go to the nearest one, -1 to 0 and 5 to 2, which also keeps the name
// lookups below in range.
int clampLod(int lod) { return lod < 0 ? 0 : (lod > 2 ? 2 : lod); }
}  // namespace

std::shared_ptr<SplineMesh> visibleLevel(int lod) {
  static const char* names[] = {"track_lod0", "track_lod1", "track_lod2"};
  return level(names[clampLod(lod)], clampLod(lod), D::kBallastTop);
}

// The lower bed is also where the sleeper boxes begin, so they grow downwards by the same drop and
// don't float.
std::shared_ptr<SplineMesh> branchLevel(int lod) {
  static const char* names[] = {"track_branch_lod0", "track_branch_lod1", "track_branch_lod2"};
  return level(names[clampLod(lod)], clampLod(lod), D::kBallastTop - D::kBranchBedDrop);
}

// The three strips lie at different heights, the indicator 1 cm and the minimap strip 2 cm above
// the collider, so no two share a plane.
std::shared_ptr<SplineMesh> railCollider() { return strip("track_collider", D::kColliderHalfWidth, D::kRailTop); }
std::shared_ptr<SplineMesh> minimapStrip() { return strip("track_minimap", 1.5f, D::kRailTop + 0.02f); }
std::shared_ptr<SplineMesh> indicatorStrip() { return strip("track_indicator", 0.9f, D::kRailTop + 0.01f); }

std::vector<NamedMesh> allMeshes() {
  return {{"track_lod0.mesh", visibleLevel(0)},      {"track_lod1.mesh", visibleLevel(1)},
          {"track_lod2.mesh", visibleLevel(2)},      {"track_collider.mesh", railCollider()},
          {"track_minimap.mesh", minimapStrip()},    {"track_indicator.mesh", indicatorStrip()},
          {"track_branch_lod0.mesh", branchLevel(0)}, {"track_branch_lod1.mesh", branchLevel(1)},
          {"track_branch_lod2.mesh", branchLevel(2)}};
}

}  // namespace trackmeshes
