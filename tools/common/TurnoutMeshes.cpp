#include "TurnoutMeshes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "platform/core/Math.h"

namespace turnoutmeshes {

namespace {

using D = tracksection::TrackDimensions;
using tracksection::box;
using tracksection::quad;

constexpr float kRc = tracksection::railCentre();
constexpr float kHead = 2.0f * D::kRailHeadHalfWidth;
constexpr float kBeside = kHead + 0.045f;  // wing and check rails: a flangeway beside the running rail
constexpr float kBladeOpen = 0.11f;        // gap at the tip of an open blade
constexpr float kTaper = 2.5f;             // blade tips are planed thin over this length
constexpr float kWingPastNose = 2.2f;
constexpr float kCheckHalfLength = 2.5f;
constexpr float kFlare = 0.05f, kFlareLength = 0.6f;
constexpr float kTimberSpacing = 0.6f;
constexpr float kProbeStep = 0.05f;
// The point machine stands on the first two timbers, outside the stock rail away from the branch.
constexpr float kMachineX0 = -1.85f, kMachineX1 = -1.35f, kMachineZ0 = 0.15f, kMachineZ1 = 0.95f, kMachineTop = 0.78f;
constexpr float kRodZ = 0.55f;
// Bed and timbers stand a little proud of plain track's, so that where a scene leaves its tracks'
// own meshes under the turnout the turnout's surfaces are the ones seen, not a flicker of both.
constexpr float kBedTop = D::kBallastTop + 0.01f, kTimberTop = D::kSleeperTop + 0.004f;
constexpr float kBedOverlap = 0.3f;

using XofZ = std::function<float(float)>;

// A piecewise-linear x(z) through (z, x) samples, held at its ends.
float interpolate(const std::vector<Vec2>& p, float z) {
  if (p.empty()) return 0.0f;
  if (z <= p.front().x) return p.front().y;
  if (z >= p.back().x) return p.back().y;
  auto it = std::lower_bound(p.begin(), p.end(), z, [](const Vec2& a, float v) { return a.x < v; });
  const Vec2 b = *it, a = *(it - 1);
  return a.y + (b.y - a.y) * (z - a.x) / std::max(b.x - a.x, 1e-6f);
}

// The branch centre line moved `d` to its right, as (z, x) samples.
std::vector<Vec2> offsetBranch(const TurnoutGeometry& g, float d) {
  std::vector<Vec2> out;
  const auto& p = g.branch;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2 t = glm::normalize(p[std::min(i + 1, p.size() - 1)] - p[i ? i - 1 : 0]);  // (dz, dx)
    out.emplace_back(p[i].x - t.y * d, p[i].y + t.x * d);
  }
  return out;
}

float firstZWhere(float z0, float z1, const XofZ& f) {
  for (float z = z0; z <= z1; z += kProbeStep)
    if (f(z) > 0.0f) return z;
  return -1.0f;
}

float bladeScale(float z) { return 0.3f + 0.7f * std::clamp(z / kTaper, 0.0f, 1.0f); }

// Sweeps a rail outline along x(z) from z0 to z1; `scale` narrows it where a blade is planed.
void sweepRail(Mesh& m, int sub, const std::vector<Vec2>& outline, const XofZ& x, float z0, float z1, float step,
               const XofZ& scale = {}) {
  std::vector<float> zs;
  const int n = std::max(1, static_cast<int>(std::ceil((z1 - z0) / step - 1e-4f)));
  for (int i = 0; i <= n; ++i) zs.push_back(z0 + (z1 - z0) * i / n);
  std::vector<Vec3> centre;
  for (float z : zs) centre.emplace_back(x(z), 0.0f, z);
  auto lateral = [&](size_t i) {
    const Vec3 d = platform::math::normalized(centre[std::min(i + 1, centre.size() - 1)] - centre[i ? i - 1 : 0]);
    return Vec3(d.z, 0.0f, -d.x);
  };
  // One strip of quads per outline edge, its rings shared along the rail.
  float u = 0.0f;
  for (size_t i = 0; i + 1 < outline.size(); ++i) {
    const Vec2 a = outline[i], b = outline[i + 1], e = b - a;
    const Vec3 nl = platform::math::normalized(Vec3(-e.y, e.x, 0.0f));
    const float len = glm::length(e);
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (size_t k = 0; k < zs.size(); ++k) {
      const Vec3 l = lateral(k);
      const float sc = scale ? scale(zs[k]) : 1.0f;
      const Vec3 n = platform::math::normalized(l * nl.x + Vec3(0, nl.y, 0));
      const Vec2 corners[2] = {a, b};
      for (int c = 0; c < 2; ++c) {
        m.vertices.push_back(centre[k] + l * (corners[c].x * sc) + Vec3(0, corners[c].y, 0));
        m.normals.push_back(n);
        m.tangents.emplace_back(0.0f, 0.0f, 1.0f, 1.0f);
        m.uv.emplace_back(c ? u + len : u, zs[k]);
      }
    }
    for (std::uint32_t k = 0; k + 1 < zs.size(); ++k) {
      const std::uint32_t a0 = base + 2 * k, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
      std::uint32_t t[6] = {a0, b0, b1, a0, b1, a1};
      const Vec3 cr = glm::cross(m.vertices[b0] - m.vertices[a0], m.vertices[b1] - m.vertices[a0]);
      if (glm::dot(cr, m.normals[a0]) < 0.0f) std::swap(t[1], t[2]), std::swap(t[4], t[5]);
      m.subMeshes[sub].insert(m.subMeshes[sub].end(), t, t + 6);
    }
    u += len;
  }
  // End caps, so a rail's end (a blade's tip, a nose, a flared wing) is not seen through. The
  // outline is symmetric about the rail's centre, so its halves pair up into convex quads.
  const size_t corners = outline.size();
  if (corners < 4) return;
  for (const size_t k : {size_t(0), zs.size() - 1}) {
    const Vec3 l = lateral(k);
    const float sc = scale ? scale(zs[k]) : 1.0f;
    const Vec3 along = platform::math::normalized(Vec3(-l.z, 0.0f, l.x));
    const Vec3 facing = k == 0 ? -along : along;
    auto at = [&](size_t i) { return centre[k] + l * (outline[i].x * sc) + Vec3(0, outline[i].y, 0); };
    for (size_t i = 0; i + 1 < corners / 2; ++i) {
      const size_t j = corners - 1 - i;
      const Vec3 p[4] = {at(i), at(i + 1), at(j - 1), at(j)};
      const Vec2 uv[4] = {outline[i], outline[i + 1], outline[j - 1], outline[j]};
      quad(m, sub, p, facing, uv);
    }
  }
}

// A square beam from a to b.
void beam(Mesh& m, int sub, Vec3 a, Vec3 b, float t) {
  const Vec3 d = platform::math::normalized(b - a);
  const Vec3 u = platform::math::normalized(glm::cross(d, std::abs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
  const Vec3 v = glm::cross(u, d);
  const Vec2 uv[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
  const Vec3 sides[4] = {u, v, -u, -v};
  for (int i = 0; i < 4; ++i) {
    const Vec3 s = sides[i] * (0.5f * t), r = sides[(i + 1) % 4] * (0.5f * t);
    const Vec3 p[4] = {a + s - r, a + s + r, b + s + r, b + s - r};
    quad(m, sub, p, sides[i], uv);
  }
}

// The combined bed of both tracks, cut square to the main line and closed at both ends. It
// reaches a little past them over the plain track's beds, so no seam opens where they meet.
void bed(Mesh& m, const TurnoutGeometry& g) {
  const float top = kBedTop, z0 = -kBedOverlap, z1 = g.mainLength + kBedOverlap;
  auto outline = [&](float z) {
    const float xb = g.branchX(std::clamp(z, 0.0f, g.branchEndZ()));
    return std::vector<Vec2>{Vec2(-D::kBallastFootHalfWidth, 0), Vec2(-D::kBallastTopHalfWidth, top),
                             Vec2(xb + D::kBallastTopHalfWidth, top), Vec2(xb + D::kBallastFootHalfWidth, 0)};
  };
  const int n = std::max(1, static_cast<int>(std::ceil((z1 - z0) / kTimberSpacing)));
  for (int k = 0; k < n; ++k) {
    const float za = z0 + (z1 - z0) * k / n, zb = z0 + (z1 - z0) * (k + 1) / n;
    const auto a = outline(za), b = outline(zb);
    for (size_t i = 0; i + 1 < a.size(); ++i) {
      const Vec2 e = a[i + 1] - a[i];
      const Vec3 nrm = platform::math::normalized(Vec3(-e.y, e.x, 0.0f));
      const Vec3 p[4] = {Vec3(a[i], za), Vec3(a[i + 1], za), Vec3(b[i + 1], zb), Vec3(b[i], zb)};
      const Vec2 uv[4] = {Vec2(a[i].x, za), Vec2(a[i + 1].x, za), Vec2(b[i + 1].x, zb), Vec2(b[i].x, zb)};
      quad(m, 0, p, nrm, uv);
    }
  }
  for (const float z : {z0, z1}) {
    const auto c = outline(z);
    const Vec3 p[4] = {Vec3(c[0], z), Vec3(c[1], z), Vec3(c[2], z), Vec3(c[3], z)};
    const Vec2 uv[4] = {c[0], c[1], c[2], c[3]};
    quad(m, 0, p, Vec3(0, 0, z == z0 ? -1.0f : 1.0f), uv);
  }
}

// Mirrors a right-hand turnout's mesh into a left-hand one.
void mirror(Mesh& m) {
  for (auto& v : m.vertices) v.x = -v.x;
  for (auto& n : m.normals) n.x = -n.x;
  for (auto& t : m.tangents) t.x = -t.x;
  for (auto& s : m.subMeshes)
    for (size_t i = 0; i + 2 < s.size(); i += 3) std::swap(s[i + 1], s[i + 2]);
}

std::shared_ptr<Mesh> newMesh(const std::string& name, int subs) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->setSubMeshCount(subs);
  return m;
}

float flare(float z, float z0, float z1) {
  const float in = std::clamp((z0 + kFlareLength - z) / kFlareLength, 0.0f, 1.0f);
  const float out = std::clamp((z - (z1 - kFlareLength)) / kFlareLength, 0.0f, 1.0f);
  return kFlare * std::max(in, out);
}

}  // namespace

TurnoutGeometry TurnoutGeometry::arc(float radius, int side, float length) {
  TurnoutGeometry g;
  g.side = side < 0 ? -1 : 1;
  g.mainLength = length;
  const int n = std::max(2, static_cast<int>(std::ceil(length / 0.5f)));
  for (int i = 0; i <= n; ++i) {
    const float a = length * i / n / radius;
    g.branch.emplace_back(radius * std::sin(a), radius * (1.0f - std::cos(a)));
  }
  return g;
}

float TurnoutGeometry::branchX(float z) const { return interpolate(branch, z); }

float TurnoutGeometry::heelZ() const {
  const float z = firstZWhere(0.0f, branchEndZ(), [&](float z) { return branchX(z) - 0.16f; });
  const float cross = crossingZ();
  return std::clamp(z < 0 ? 3.0f : z, 3.0f, std::max(3.0f, cross - 3.0f));
}

float TurnoutGeometry::crossingZ() const {
  const auto inner = offsetBranch(*this, -kRc);
  return firstZWhere(0.0f, branchEndZ(), [&](float z) { return interpolate(inner, z) - kRc; });
}

float TurnoutGeometry::noseZ() const {
  const auto inner = offsetBranch(*this, -kRc);
  return firstZWhere(0.0f, branchEndZ(), [&](float z) { return interpolate(inner, z) - kRc - 0.03f; });
}

bool TurnoutGeometry::valid(std::string& why) const {
  if (branch.size() < 2) return why = "the branch needs at least two points", false;
  for (const Vec2& b : branch)
    if (!std::isfinite(b.x) || !std::isfinite(b.y)) return why = "the branch has a point that is not a number", false;
  if (!std::isfinite(mainLength)) return why = "the main line's length is not a number", false;
  if (std::abs(branch.front().x) > 0.05f || std::abs(branch.front().y) > 0.05f)
    return why = "the branch does not start at the points", false;
  for (size_t i = 1; i < branch.size(); ++i) {
    if (branch[i].x <= branch[i - 1].x) return why = "the branch does not run forward from the points", false;
    if (branch[i].y < -0.05f) return why = "the branch crosses to the other side of the main line", false;
  }
  const float nose = noseZ();
  if (nose < 0 || nose + kWingPastNose + 0.5f > branchEndZ())
    return why = "the branch ends before it is clear of the main line's rails", false;
  if (mainLength < nose + kWingPastNose + 0.5f) return why = "the turnout ends on the main line before its frog", false;
  return true;
}

BladeCentres bladeCentres(const TurnoutGeometry& g, float z, bool divergingSet) {
  const auto outer = offsetBranch(g, kRc), inner = offsetBranch(g, -kRc);
  const float heel = g.heelZ();
  const float half = 0.5f * (kHead + kHead * bladeScale(z));  // stock rail's head to a planed blade's centre
  const float gap = kBladeOpen * std::clamp(1.0f - z / heel, 0.0f, 1.0f);
  const float straight = std::min(kRc, interpolate(outer, z) - half);
  const float curved = std::max(interpolate(inner, z), -kRc + half);
  return divergingSet ? BladeCentres{straight - gap, curved} : BladeCentres{straight, curved + gap};
}

TurnoutLevel buildLevel(const TurnoutGeometry& g, int lod) {
  lod = std::clamp(lod, 0, 2);
  const std::string suffix = "_lod" + std::to_string(lod);
  const auto rail = tracksection::railOutline(lod);
  const float step = lod == 2 ? 1.0f : 0.5f;
  const auto outerPts = offsetBranch(g, kRc), innerPts = offsetBranch(g, -kRc);
  const XofZ outer = [&](float z) { return interpolate(outerPts, z); };
  const XofZ inner = [&](float z) { return interpolate(innerPts, z); };
  const float L = g.mainLength, outerEnd = outerPts.back().x, innerEnd = innerPts.back().x;
  const float heel = g.heelZ(), nose = g.noseZ(), wingEnd = nose + kWingPastNose;

  TurnoutLevel out;
  out.fixed = newMesh("turnout" + suffix, 4);
  Mesh& f = *out.fixed;
  bed(f, g);
  if (lod <= 1) {
    for (float z = 0.5f * kTimberSpacing; z + D::kSleeperHalfWidth <= L; z += kTimberSpacing) {
      const float x0 = z < kMachineZ1 ? kMachineX0 - 0.1f : -D::kSleeperHalfLength;
      const float x1 = (z <= g.branchEndZ() ? g.branchX(z) : 0.0f) + D::kSleeperHalfLength;
      box(f, 1, Vec3(x0, kBedTop, z - D::kSleeperHalfWidth), Vec3(x1, kTimberTop, z + D::kSleeperHalfWidth),
          lod == 0);
    }
  }
  // Stock rails: the main line's outer rail and the branch's.
  sweepRail(f, 2, rail, [](float) { return -kRc; }, 0.0f, L, step);
  sweepRail(f, 2, rail, outer, 0.0f, outerEnd, step);
  // Closure rails from the heels, each turning out at the frog's throat into a wing rail beside
  // the other route's leg of the nose.
  sweepRail(f, 2, rail, [&](float z) { return std::max(kRc, inner(z) + kBeside) + flare(z, -1e3f, wingEnd); }, heel,
            wingEnd, step);
  sweepRail(f, 2, rail, [&](float z) { return std::min(inner(z), kRc - kBeside) - flare(z, -1e3f, wingEnd); }, heel,
            wingEnd, step);
  // The crossing nose: the two inner rails from where they part, on to the turnout's ends.
  sweepRail(f, 2, rail, [](float) { return kRc; }, nose, L, step);
  sweepRail(f, 2, rail, inner, nose, innerEnd, step);
  // Check rails opposite the nose hold the wheelsets' other flanges off it.
  const float c0 = nose - kCheckHalfLength, c1 = nose + kCheckHalfLength;
  sweepRail(f, 2, rail, [&](float z) { return -kRc + kBeside + flare(z, c0, c1); }, c0, c1, step);
  sweepRail(f, 2, rail, [&](float z) { return outer(z) - kBeside - flare(z, c0, c1); }, c0, c1, step);
  box(f, 3, Vec3(kMachineX0, kTimberTop, kMachineZ0), Vec3(kMachineX1, kMachineTop, kMachineZ1), lod <= 1);

  auto blades = [&](bool diverging) {
    auto m = newMesh(std::string(diverging ? "turnout_blades_diverging" : "turnout_blades_straight") + suffix, 1);
    const auto scale = [](float z) { return bladeScale(z); };
    sweepRail(*m, 0, rail, [&](float z) { return bladeCentres(g, z, diverging).straight; }, 0.0f, heel, step, scale);
    sweepRail(*m, 0, rail, [&](float z) { return bladeCentres(g, z, diverging).curved; }, 0.0f, heel, step, scale);
    if (lod <= 1) {
      // The rod from the point machine to the far blade, and the machine's lever leaning towards
      // the route that is set.
      const BladeCentres b = bladeCentres(g, kRodZ, diverging);
      beam(*m, 0, Vec3(kMachineX1, 0.45f, kRodZ), Vec3(b.straight, 0.45f, kRodZ), 0.04f);
      const Vec3 pivot(0.5f * (kMachineX0 + kMachineX1), kMachineTop, 0.5f * (kMachineZ0 + kMachineZ1));
      beam(*m, 0, pivot, pivot + Vec3(diverging ? 0.3f : -0.3f, 0.45f, 0.0f), 0.05f);
    }
    return m;
  };
  out.straightBlades = blades(false);
  out.divergingBlades = blades(true);
  for (auto* m : {out.fixed.get(), out.straightBlades.get(), out.divergingBlades.get()}) {
    if (g.side < 0) mirror(*m);
    m->recalculateBounds();
  }
  return out;
}

}  // namespace turnoutmeshes
