/*
 * Builds up one mesh from simple solids: boxes, beams, swept outlines, turned profiles and walls
 * with openings. Each shape is reduced to corner points with normals, appended through vertex(),
 * and joined by tri(), which files the indices under the caller's sub-mesh. Winding is settled in
 * tri() from the normals, so a shape has to get its normals right but not its corner order. Shapes
 * only append to the shared mesh_, so they can be added in any order and never weld to one
 * another.
 */
#include "MeshKit.h"

#include <algorithm>
#include <cmath>

namespace stock {

namespace {
constexpr float kPi = 3.14159265358979f;
// A vector too short to have a direction comes back as zero, where a plain division would give
// NaN.
Vec3 unit(Vec3 v) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : Vec3(0.0f);
}
// Vertex normals of a closed convex outline, per edge end; edges meeting flatter than 40° share.
struct OutlineEdge {
  // The edge's ends, each with its own normal: equal to the neighbouring edge's at a soft corner,
  // different at a hard one.
  Vec2 a, b, na, nb;
};
std::vector<OutlineEdge> outlineEdges(const std::vector<Vec2>& outline) {
  // A point repeated (a roof without eaves) would give an edge of no length and a NaN normal.
  std::vector<Vec2> o;
  for (const Vec2& p : outline)
    if (o.empty() || glm::length(p - o.back()) > 1e-6f) o.push_back(p);
  while (o.size() > 1 && glm::length(o.back() - o.front()) <= 1e-6f) o.pop_back();
  // The mean of the corners lies inside a convex outline, which makes it the reference for telling
  // outward from inward below.
  Vec2 c(0.0f);
  for (auto& p : o) c += p;
  c /= static_cast<float>(o.size());
  const size_t n = o.size();
  std::vector<Vec2> en(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = o[i], b = o[(i + 1) % n], e = b - a;
    // A quarter turn of the edge gives a normal on one side or the other, depending on which way
    // round the outline runs; the flip makes it point away from the centre, so both directions
    // work.
    Vec2 nn = glm::normalize(Vec2(-e.y, e.x));
    if (glm::dot(nn, (a + b) * 0.5f - c) < 0) nn = -nn;
    en[i] = nn;
  }
  const float crease = std::cos(40.0f * kPi / 180.0f);
  std::vector<OutlineEdge> out(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec2 prev = en[(i + n - 1) % n], next = en[(i + 1) % n];
    out[i].a = o[i];
    out[i].b = o[(i + 1) % n];
    // Corners of a 12-sided outline turn by 30° and get the averaged normal, so they shade round;
    // those of a hexagon turn by 60° and stay sharp.
    out[i].na = glm::dot(prev, en[i]) > crease ? glm::normalize(prev + en[i]) : en[i];
    out[i].nb = glm::dot(next, en[i]) > crease ? glm::normalize(next + en[i]) : en[i];
  }
  return out;
}
}  // namespace

// The number of sub-meshes is fixed here, and every `sub` passed later must be below it, since
// tri() indexes with it directly.
MeshKit::MeshKit(const char* name, int subMeshes) {
  mesh_.name = name;
  mesh_.setSubMeshCount(subMeshes);
}

// The three arrays grow together, so the returned index is valid in each of them.
std::uint32_t MeshKit::vertex(Vec3 p, Vec3 n, Vec2 uv) {
  mesh_.vertices.push_back(p);
  mesh_.normals.push_back(n);
  mesh_.uv.push_back(uv);
  return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
}

void MeshKit::tri(int sub, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const Vec3& pa = mesh_.vertices[a];
  const Vec3 n = mesh_.normals[a] + mesh_.normals[b] + mesh_.normals[c];
  // Triangles of no area are dropped, which lets callers pass collapsed quads and repeated points;
  // their vertices stay in the mesh unused.
  if (glm::length(glm::cross(mesh_.vertices[b] - pa, mesh_.vertices[c] - pa)) < 1e-9f) return;
  auto& t = mesh_.subMeshes[sub];
  // The order is swapped when the face would look against its vertex normals, so mirrored and
  // reversed shapes still face the right way.
  if (glm::dot(glm::cross(mesh_.vertices[b] - pa, mesh_.vertices[c] - pa), n) < 0) std::swap(b, c);
  t.insert(t.end(), {a, b, c});
}

// The corners must run round the perimeter, as the quad is split along a–c. Its four vertices are
// its own, so it shades flat.
void MeshKit::quad(int sub, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  const std::uint32_t i0 = vertex(a, n, {0, 0}), i1 = vertex(b, n, {1, 0}), i2 = vertex(c, n, {1, 1}),
                      i3 = vertex(d, n, {0, 1});
  tri(sub, i0, i1, i2);
  tri(sub, i0, i2, i3);
}

void MeshKit::box(int sub, Vec3 lo, Vec3 hi) { box(sub, (lo + hi) * 0.5f, (hi - lo) * 0.5f, Quat(1, 0, 0, 0)); }

// `h` holds half sizes, and `r` turns the box about its centre `c`.
void MeshKit::box(int sub, Vec3 c, Vec3 h, const Quat& r) {
  auto p = [&](float x, float y, float z) { return c + r * Vec3(x * h.x, y * h.y, z * h.z); };
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {-1.0f, 1.0f}) {
      Vec3 n(0.0f);
      n[axis] = s;
      // The other two axes span the face: for axis 1 (top and bottom) u is z and v is x.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      Vec3 q[4];
      const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        Vec3 l(0.0f);
        l[axis] = s;
        l[u] = su[k];
        l[v] = sv[k];
        q[k] = p(l.x, l.y, l.z);
      }
      quad(sub, q[0], q[1], q[2], q[3], r * n);
    }
}

// A square bar of full thickness `t`: a box whose local z is half the length each way, turned from
// +z onto the line from a to b.
void MeshKit::beam(int sub, Vec3 a, Vec3 b, float t) {
  const Vec3 d = b - a;
  const float len = glm::length(d);
  if (len < 1e-5f) return;
  box(sub, (a + b) * 0.5f, Vec3(t * 0.5f, t * 0.5f, len * 0.5f), platform::math::fromToRotation({0, 0, 1}, d / len));
}

void MeshKit::sweep(int sub, const std::vector<Vec2>& outline, float s0, float s1, bool caps, bool alongZ) {
  // Along z the outline's x stays x; along x it becomes z. Its y is the height in both cases.
  auto P = [&](Vec2 q, float s) { return alongZ ? Vec3(q.x, q.y, s) : Vec3(s, q.y, q.x); };
  auto N = [&](Vec2 q) { return alongZ ? Vec3(q.x, q.y, 0) : Vec3(0, q.y, q.x); };
  for (const auto& e : outlineEdges(outline)) {
    const std::uint32_t i0 = vertex(P(e.a, s0), N(e.na), {0, 0}), i1 = vertex(P(e.b, s0), N(e.nb), {1, 0}),
                        i2 = vertex(P(e.b, s1), N(e.nb), {1, 1}), i3 = vertex(P(e.a, s1), N(e.na), {0, 1});
    tri(sub, i0, i1, i2);
    tri(sub, i0, i2, i3);
  }
  if (!caps) return;
  for (float s : {s0, s1}) {
    // The cap at s0 faces the negative way, so s0 has to be the lower end.
    const Vec3 n = alongZ ? Vec3(0, 0, s == s0 ? -1 : 1) : Vec3(s == s0 ? -1 : 1, 0, 0);
    std::vector<std::uint32_t> ring;
    for (auto& q : outline) ring.push_back(vertex(P(q, s), n, q));
    // A fan from the first corner, which covers convex outlines only. It uses the outline as
    // given, and tri() drops the slivers that repeated points make.
    for (size_t i = 1; i + 1 < ring.size(); ++i) tri(sub, ring[0], ring[i], ring[i + 1]);
  }
}

void MeshKit::prismZ(int sub, const std::vector<Vec2>& o, float z0, float z1, bool caps) { sweep(sub, o, z0, z1, caps, true); }
void MeshKit::prismX(int sub, const std::vector<Vec2>& o, float x0, float x1, bool caps) { sweep(sub, o, x0, x1, caps, false); }

// Profile points are (distance along the axis, radius). Where the radius is 0 the quad collapses
// to one triangle.
void MeshKit::revolve(int sub, const std::vector<Vec2>& profile, Vec3 centre, int axis, int segments,
                      const std::vector<int>& subs) {
  Vec3 A(0.0f), U(0.0f), V(0.0f);
  A[axis] = 1;
  U[(axis + 1) % 3] = 1;
  V[(axis + 2) % 3] = 1;
  const float crease = std::cos(40.0f * kPi / 180.0f);
  const size_t n = profile.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    auto segNormal = [&](size_t k) {
      const Vec2 d = profile[k + 1] - profile[k];
      // A profile running towards +axis at constant radius gets a normal pointing outwards; listed
      // backwards, the surface faces inwards.
      return glm::normalize(Vec2(-d.y, d.x));  // (along, radial)
    };
    const Vec2 ni = segNormal(i);
    Vec2 na = ni, nb = ni;
    if (i > 0 && glm::dot(segNormal(i - 1), ni) > crease) na = glm::normalize(segNormal(i - 1) + ni);
    if (i + 2 < n && glm::dot(segNormal(i + 1), ni) > crease) nb = glm::normalize(segNormal(i + 1) + ni);
    // One sub-mesh per profile segment, the last repeating: {2, 5} over four segments gives 2, 5,
    // 5, 5.
    const int s = subs.empty() ? sub : subs[std::min(i, subs.size() - 1)];
    for (int k = 0; k < segments; ++k) {
      const float t0 = 2 * kPi * k / segments, t1 = 2 * kPi * (k + 1) / segments;
      const Vec3 r0 = U * std::cos(t0) + V * std::sin(t0), r1 = U * std::cos(t1) + V * std::sin(t1);
      auto P = [&](Vec2 q, Vec3 r) { return centre + A * q.x + r * q.y; };
      auto Nn = [&](Vec2 q, Vec3 r) { return unit(A * q.x + r * q.y); };
      const Vec2 a = profile[i], b = profile[i + 1];
      const std::uint32_t i0 = vertex(P(a, r0), Nn(na, r0), {0, 0}), i1 = vertex(P(b, r0), Nn(nb, r0), {1, 0}),
                          i2 = vertex(P(b, r1), Nn(nb, r1), {1, 1}), i3 = vertex(P(a, r1), Nn(na, r1), {0, 1});
      tri(s, i0, i1, i2);
      tri(s, i0, i2, i3);
    }
  }
}

// `h` is half the length. The caps are profile segments running to and from the axis, and their
// 90° corners exceed the crease, so the rims stay sharp.
void MeshKit::cylinder(int sub, Vec3 c, int axis, float r, float h, int segments, bool caps) {
  if (caps)
    revolve(sub, {{-h, 0}, {-h, r}, {h, r}, {h, 0}}, c, axis, segments);
  else
    revolve(sub, {{-h, r}, {h, r}}, c, axis, segments);
}

void MeshKit::wall(int sub, int glassSub, int axis, float at, float facing, float a0, float a1, float u0, float u1,
                   const std::vector<Opening>& openings, float depth, float inset) {
  // axis 0: wall plane x = at, "along" is z; axis 2: plane z = at, "along" is x.
  auto P = [&](float a, float u, float off) {
    // A positive `off` goes behind the face, against `facing`.
    return axis == 0 ? Vec3(at - facing * off, u, a) : Vec3(a, u, at - facing * off);
  };
  const Vec3 n = axis == 0 ? Vec3(facing, 0, 0) : Vec3(0, 0, facing);
  // The edges of the openings cut the wall into a grid, so each cell is wholly wall or wholly
  // opening. Openings must lie within the wall, or their edges would stretch the grid past it.
  std::vector<float> as = {a0, a1}, us = {u0, u1};
  for (auto& o : openings) {
    as.insert(as.end(), {o.a0, o.a1});
    us.insert(us.end(), {o.u0, o.u1});
  }
  std::sort(as.begin(), as.end());
  std::sort(us.begin(), us.end());
  as.erase(std::unique(as.begin(), as.end()), as.end());
  us.erase(std::unique(us.begin(), us.end()), us.end());
  for (size_t i = 0; sub >= 0 && i + 1 < as.size(); ++i)
    for (size_t j = 0; j + 1 < us.size(); ++j) {
      // The cell's midpoint decides: a wall from 0 to 4 with an opening from 1 to 2 has columns
      // 0–1, 1–2 and 2–4, and only the middle one, at 1.5, can be open.
      const float am = 0.5f * (as[i] + as[i + 1]), um = 0.5f * (us[j] + us[j + 1]);
      bool open = false;
      for (auto& o : openings) open = open || (am > o.a0 && am < o.a1 && um > o.u0 && um < o.u1);
      if (!open) quad(sub, P(as[i], us[j], 0), P(as[i + 1], us[j], 0), P(as[i + 1], us[j + 1], 0), P(as[i], us[j + 1], 0), n);
    }
  const Vec3 along = axis == 0 ? Vec3(0, 0, 1) : Vec3(1, 0, 0), up(0, 1, 0);
  for (auto& o : openings) {
    // A negative `glassSub` leaves out the panes; a negative `sub` leaves out the wall and
    // reveals, keeping just the panes.
    if (o.glazed && glassSub >= 0)
      quad(glassSub, P(o.a0, o.u0, inset), P(o.a1, o.u0, inset), P(o.a1, o.u1, inset), P(o.a0, o.u1, inset), n);
    if (sub < 0) continue;
    // The four reveals, sill, head and both sides, run from the face back to `depth`, each facing
    // into the opening.
    quad(sub, P(o.a0, o.u0, 0), P(o.a1, o.u0, 0), P(o.a1, o.u0, depth), P(o.a0, o.u0, depth), up);
    quad(sub, P(o.a0, o.u1, 0), P(o.a1, o.u1, 0), P(o.a1, o.u1, depth), P(o.a0, o.u1, depth), -up);
    quad(sub, P(o.a0, o.u0, 0), P(o.a0, o.u1, 0), P(o.a0, o.u1, depth), P(o.a0, o.u0, depth), along);
    quad(sub, P(o.a1, o.u0, 0), P(o.a1, o.u1, 0), P(o.a1, o.u1, depth), P(o.a1, o.u0, depth), -along);
  }
}

void MeshKit::wallX(int sub, int glassSub, float x, float facing, float a0, float a1, float u0, float u1,
                    const std::vector<Opening>& o, float depth, float inset) {
  wall(sub, glassSub, 0, x, facing, a0, a1, u0, u1, o, depth, inset);
}
void MeshKit::wallZ(int sub, int glassSub, float z, float facing, float a0, float a1, float u0, float u1,
                    const std::vector<Opening>& o, float depth, float inset) {
  wall(sub, glassSub, 2, z, facing, a0, a1, u0, u1, o, depth, inset);
}

// Counts what tri() kept, over all sub-meshes, at three indices a triangle.
int MeshKit::triangles() const {
  size_t t = 0;
  for (auto& s : mesh_.subMeshes) t += s.size() / 3;
  return static_cast<int>(t);
}

}  // namespace stock
