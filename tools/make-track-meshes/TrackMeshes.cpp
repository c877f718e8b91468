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

// A flat quad facing n; front faces wind clockwise seen from the front, which in this left-handed
// frame means the math cross product of the triangle's edges points along n.
void face(SplineMesh& m, int sub, const Vec3 (&p)[4], const Vec3& n, const Vec2 (&uv)[4]) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (int i = 0; i < 4; ++i) {
    m.vertices.push_back(p[i]);
    m.normals.push_back(n);
    m.tangents.emplace_back(1.0f, 0.0f, 0.0f, 1.0f);
    m.uv.push_back(uv[i]);
  }
  std::uint32_t t[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  if (glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), n) < 0.0f) std::swap(t[1], t[2]), std::swap(t[4], t[5]);
  m.subMeshes[sub].insert(m.subMeshes[sub].end(), t, t + 6);
}

// Sweeps a cross-section polyline along the whole segment. The outline runs clockwise seen from
// +z (left side up, over the top, right side down), so each edge faces (-dy, dx). Texture v is 0
// at both ends so one segment's end ring welds to the next one's start ring.
void sweep(SplineMesh& m, int sub, const std::vector<Vec2>& outline, float x0 = 0.0f) {
  float u = 0.0f;
  for (size_t i = 0; i + 1 < outline.size(); ++i) {
    const Vec2 a = outline[i] + Vec2(x0, 0), b = outline[i + 1] + Vec2(x0, 0);
    const Vec2 e = b - a;
    const float len = glm::length(e);
    const Vec3 n = platform::math::normalized(Vec3(-e.y, e.x, 0.0f));
    const Vec3 p[4] = {Vec3(a, kZ0), Vec3(b, kZ0), Vec3(b, kZ1), Vec3(a, kZ1)};
    const Vec2 uv[4] = {Vec2(u, 0), Vec2(u + len, 0), Vec2(u + len, 0), Vec2(u, 0)};
    face(m, sub, p, n, uv);
    u += len;
  }
}

// An axis-aligned box without its bottom face.
void box(SplineMesh& m, int sub, Vec3 lo, Vec3 hi, bool sides) {
  const Vec2 uv[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
  {
    const Vec3 p[4] = {Vec3(lo.x, hi.y, lo.z), Vec3(hi.x, hi.y, lo.z), Vec3(hi.x, hi.y, hi.z), Vec3(lo.x, hi.y, hi.z)};
    face(m, sub, p, Vec3(0, 1, 0), uv);
  }
  if (!sides) return;
  const Vec3 front[4] = {Vec3(lo.x, lo.y, lo.z), Vec3(hi.x, lo.y, lo.z), Vec3(hi.x, hi.y, lo.z), Vec3(lo.x, hi.y, lo.z)};
  face(m, sub, front, Vec3(0, 0, -1), uv);
  const Vec3 back[4] = {Vec3(lo.x, lo.y, hi.z), Vec3(hi.x, lo.y, hi.z), Vec3(hi.x, hi.y, hi.z), Vec3(lo.x, hi.y, hi.z)};
  face(m, sub, back, Vec3(0, 0, 1), uv);
  const Vec3 left[4] = {Vec3(lo.x, lo.y, lo.z), Vec3(lo.x, lo.y, hi.z), Vec3(lo.x, hi.y, hi.z), Vec3(lo.x, hi.y, lo.z)};
  face(m, sub, left, Vec3(-1, 0, 0), uv);
  const Vec3 right[4] = {Vec3(hi.x, lo.y, lo.z), Vec3(hi.x, lo.y, hi.z), Vec3(hi.x, hi.y, hi.z), Vec3(hi.x, hi.y, lo.z)};
  face(m, sub, right, Vec3(1, 0, 0), uv);
}

std::vector<Vec2> ballastOutline() {
  return {Vec2(-D::kBallastFootHalfWidth, 0), Vec2(-D::kBallastTopHalfWidth, D::kBallastTop),
          Vec2(D::kBallastTopHalfWidth, D::kBallastTop), Vec2(D::kBallastFootHalfWidth, 0)};
}

// A flat-bottom rail: foot, web and head, around its own centre line.
std::vector<Vec2> railOutline(int lod) {
  const float y = D::kSleeperTop, h = D::kRailHeight, w = D::kRailHeadHalfWidth;
  if (lod >= 1) return {Vec2(-w, y), Vec2(-w, y + h), Vec2(w, y + h), Vec2(w, y)};
  return {Vec2(-0.075f, y),         Vec2(-0.075f, y + 0.012f), Vec2(-0.008f, y + 0.03f), Vec2(-0.008f, y + 0.13f),
          Vec2(-w, y + 0.14f),      Vec2(-w, y + h),           Vec2(w, y + h),           Vec2(w, y + 0.14f),
          Vec2(0.008f, y + 0.13f),  Vec2(0.008f, y + 0.03f),   Vec2(0.075f, y + 0.012f), Vec2(0.075f, y)};
}

float railCentre() { return 0.5f * D::kGauge + D::kRailHeadHalfWidth; }

std::shared_ptr<SplineMesh> strip(const char* name, float halfWidth, float y) {
  auto m = newMesh(name, 1);
  sweep(*m, 0, {Vec2(-halfWidth, y), Vec2(halfWidth, y)});
  m->recalculateBounds();
  return m;
}

}  // namespace

std::shared_ptr<SplineMesh> visibleLevel(int lod) {
  static const char* names[] = {"track_lod0", "track_lod1", "track_lod2"};
  auto m = newMesh(names[lod < 0 ? 0 : (lod > 2 ? 2 : lod)], 3);
  sweep(*m, 0, ballastOutline());
  if (lod <= 1) {
    for (float zc : {-0.25f * D::kSegmentLength, 0.25f * D::kSegmentLength})
      box(*m, 1, Vec3(-D::kSleeperHalfLength, D::kBallastTop, zc - D::kSleeperHalfWidth),
          Vec3(D::kSleeperHalfLength, D::kSleeperTop, zc + D::kSleeperHalfWidth), lod == 0);
  }
  for (float side : {-1.0f, 1.0f}) {
    if (lod <= 1) {
      sweep(*m, 2, railOutline(lod), side * railCentre());
    } else {
      const float w = D::kRailHeadHalfWidth, x = side * railCentre();
      sweep(*m, 2, {Vec2(x - w, D::kRailTop), Vec2(x + w, D::kRailTop)});
    }
  }
  m->recalculateBounds();
  return m;
}

std::shared_ptr<SplineMesh> railCollider() { return strip("track_collider", D::kColliderHalfWidth, D::kRailTop); }
std::shared_ptr<SplineMesh> minimapStrip() { return strip("track_minimap", 1.5f, D::kRailTop + 0.02f); }
std::shared_ptr<SplineMesh> indicatorStrip() { return strip("track_indicator", 0.9f, D::kRailTop + 0.01f); }

std::vector<NamedMesh> allMeshes() {
  return {{"track_lod0.mesh", visibleLevel(0)},      {"track_lod1.mesh", visibleLevel(1)},
          {"track_lod2.mesh", visibleLevel(2)},      {"track_collider.mesh", railCollider()},
          {"track_minimap.mesh", minimapStrip()},    {"track_indicator.mesh", indicatorStrip()}};
}

}  // namespace trackmeshes
