/*
 * Builds the small meshes, profiles and splines that the track tests share. The planks come from
 * one grid builder that takes a list of z rows, and the wide strip subdivides x instead. A test
 * usually wraps such a mesh in a profile, creates a straight track in its engine and gives the
 * profile to the track's renderer, which starts with none.
 */
#include "TrackFixtures.h"

namespace trackfix {

using namespace platform;

namespace {
// Lays two vertices per row, x = -1 then x = 1, in the order of zs. The rows should ascend in z,
// since the winding then faces up like the normals.
std::shared_ptr<SplineMesh> gridPlank(const std::vector<float>& zs, const char* name, bool uvMapped) {
  auto m = std::make_shared<SplineMesh>();
  m->name = name;
  for (float z : zs)
    for (float x : {-1.0f, 1.0f}) {
      m->vertices.emplace_back(x, 0.0f, z);
      m->normals.emplace_back(0.0f, 1.0f, 0.0f);
      m->tangents.emplace_back(1.0f, 0.0f, 0.0f, 1.0f);
      if (uvMapped) m->uv.emplace_back((x + 1.0f) * 0.5f, 0.0f);
    }
  std::vector<std::uint32_t> tri;
  for (std::uint32_t r = 0; r + 1 < zs.size(); ++r) {
    // Row r starts at vertex 2r. For r = 1 the corners are 2, 3, 4 and 5, giving triangles (2, 4,
    // 3) and (3, 4, 5).
    const std::uint32_t a = 2 * r, b = a + 1, c = a + 2, d = a + 3;
    tri.insert(tri.end(), {a, c, b, b, c, d});
  }
  m->setTriangles(tri, 0);
  m->recalculateBounds();
  return m;
}
}  // namespace

std::shared_ptr<SplineMesh> plank(float zMin, float zMax, bool uvMapped, const char* name) {
  return gridPlank({zMin, zMax}, name, uvMapped);
}

std::shared_ptr<SplineMesh> plankWithMiddle(float zMin, float zMax) {
  return gridPlank({zMin, (zMin + zMax) * 0.5f, zMax}, "PlankMiddle", true);
}

std::shared_ptr<SplineMesh> wideStrip(int quads) {
  auto m = std::make_shared<SplineMesh>();
  m->name = "WideStrip";
  for (float z : {-0.5f, 0.5f})
    for (int i = 0; i <= quads; ++i) {
      // Divides by quads, so it has to be at least 1.
      const float x = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(quads);
      m->vertices.emplace_back(x, 0.0f, z);
      m->normals.emplace_back(0.0f, 1.0f, 0.0f);
      m->tangents.emplace_back(1.0f, 0.0f, 0.0f, 1.0f);
      m->uv.emplace_back(static_cast<float>(i) / static_cast<float>(quads), 0.0f);
    }
  std::vector<std::uint32_t> tri;
  const std::uint32_t row = static_cast<std::uint32_t>(quads + 1);
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(quads); ++i)
    tri.insert(tri.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
  m->setTriangles(tri, 0);
  return m;
}

// Every level holds the same base mesh, not a copy, so changing it through one level changes them
// all.
std::shared_ptr<SMR_MeshGenerationProfile> profileWith(std::shared_ptr<SplineMesh> base, int lods) {
  auto p = std::make_shared<SMR_MeshGenerationProfile>();
  for (int i = 0; i < lods; ++i) p->baseMeshLODS.push_back(base);
  return p;
}

Track straightTrack(Engine& engine, const char* name) {
  Track t;
  t.object = engine.createObject(name);
  t.spline = t.object->addComponent<Spline>();
  t.renderer = t.object->addComponent<SplineMeshRenderer>();
  return t;
}

void quarterCircle(Spline& s, float r) {
  s.Reset();
  // For r = 10, k is about 5.52. The handles sit at (0, 0, 5.52) and (4.48, 0, 10), so the curve
  // leaves along +z and arrives along +x.
  const float k = 0.5522847f * r;  // cubic handle length for a quarter circle
  s.SetHandlesAlignment(0, BezierHandlesAlignment::Free, false);
  s.SetHandlesAlignment(3, BezierHandlesAlignment::Free, false);
  s.SetControlPointsPositions({Vec3(0, 0, 0), Vec3(0, 0, k), Vec3(r - k, 0, r), Vec3(r, 0, r)});
}

}  // namespace trackfix
