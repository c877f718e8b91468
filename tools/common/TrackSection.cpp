/*
 * Supplies the outlines and flat faces from which track meshes are put together. The outline
 * functions return points in the track's cross-section, while quad and box append straight to a
 * mesh the caller owns. box is built from quad, which alone decides the winding, so corners may be
 * listed in either direction around a face.
 */
#include "TrackSection.h"

#include <utility>

namespace tracksection {

using D = TrackDimensions;

// An open trapezoid from the left foot over the top to the right foot; the underside has no edge
// of its own.
std::vector<Vec2> ballastOutline(float top) {
  return {Vec2(-D::kBallastFootHalfWidth, 0), Vec2(-D::kBallastTopHalfWidth, top),
          Vec2(D::kBallastTopHalfWidth, top), Vec2(D::kBallastFootHalfWidth, 0)};
}

// Each level keeps the head 0.072 m wide with its top at 0.428 + 0.172 = 0.6 m, so the running
// surface stays put when the levels change.
std::vector<Vec2> railOutline(int lod) {
  const float y = D::kSleeperTop, h = D::kRailHeight, w = D::kRailHeadHalfWidth;
  if (lod >= 2) return {Vec2(-w, y + h), Vec2(w, y + h)};
  if (lod >= 1) return {Vec2(-w, y), Vec2(-w, y + h), Vec2(w, y + h), Vec2(w, y)};
  return {Vec2(-0.075f, y),         Vec2(-0.075f, y + 0.012f), Vec2(-0.008f, y + 0.03f), Vec2(-0.008f, y + 0.13f),
          Vec2(-w, y + 0.14f),      Vec2(-w, y + h),           Vec2(w, y + h),           Vec2(w, y + 0.14f),
          Vec2(0.008f, y + 0.13f),  Vec2(0.008f, y + 0.03f),   Vec2(0.075f, y + 0.012f), Vec2(0.075f, y)};
}

// Front faces wind clockwise seen from the front, which in this left-handed frame means the math
// cross product of the triangle's edges points along n.
void quad(platform::render::Mesh& m, int sub, const Vec3 (&p)[4], const Vec3& n, const Vec2 (&uv)[4]) {
  // Each quad gets four vertices of its own, since sharing them with a neighbour would not allow
  // separate flat normals. The submesh `sub` must already exist.
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (int i = 0; i < 4; ++i) {
    m.vertices.push_back(p[i]);
    m.normals.push_back(n);
    m.tangents.emplace_back(1.0f, 0.0f, 0.0f, 1.0f);
    m.uv.push_back(uv[i]);
  }
  std::uint32_t t[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  // Only the first triangle is tested, so the corners must be flat, convex and in order around the
  // edge. For a 1 × 1 box top the cross product is (0, -1, 0) against n (0, 1, 0), so the indices
  // become 0 2 1 and 0 3 2.
  if (glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), n) < 0.0f) std::swap(t[1], t[2]), std::swap(t[4], t[5]);
  m.subMeshes[sub].insert(m.subMeshes[sub].end(), t, t + 6);
}

// `lo` must be the lower corner on each axis: the normals are fixed for each side, so swapped
// corners would make them point inwards.
void box(platform::render::Mesh& m, int sub, Vec3 lo, Vec3 hi, bool sides) {
  const Vec2 uv[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
  {
    const Vec3 p[4] = {Vec3(lo.x, hi.y, lo.z), Vec3(hi.x, hi.y, lo.z), Vec3(hi.x, hi.y, hi.z), Vec3(lo.x, hi.y, hi.z)};
    quad(m, sub, p, Vec3(0, 1, 0), uv);
  }
  if (!sides) return;
  const Vec3 front[4] = {Vec3(lo.x, lo.y, lo.z), Vec3(hi.x, lo.y, lo.z), Vec3(hi.x, hi.y, lo.z), Vec3(lo.x, hi.y, lo.z)};
  quad(m, sub, front, Vec3(0, 0, -1), uv);
  const Vec3 back[4] = {Vec3(lo.x, lo.y, hi.z), Vec3(hi.x, lo.y, hi.z), Vec3(hi.x, hi.y, hi.z), Vec3(lo.x, hi.y, hi.z)};
  quad(m, sub, back, Vec3(0, 0, 1), uv);
  const Vec3 left[4] = {Vec3(lo.x, lo.y, lo.z), Vec3(lo.x, lo.y, hi.z), Vec3(lo.x, hi.y, hi.z), Vec3(lo.x, hi.y, lo.z)};
  quad(m, sub, left, Vec3(-1, 0, 0), uv);
  const Vec3 right[4] = {Vec3(hi.x, lo.y, lo.z), Vec3(hi.x, lo.y, hi.z), Vec3(hi.x, hi.y, hi.z), Vec3(hi.x, hi.y, lo.z)};
  quad(m, sub, right, Vec3(1, 0, 0), uv);
}

}  // namespace tracksection
