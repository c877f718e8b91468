/*
 * Sweeps a cross-section along a track's centre line into a mesh, and finds where a point stands
 * relative to such a line. findRail() casts a ray to pick the rail, railFrameOn() takes the point
 * into that rail's space, and nearestOnCentreLine() finds the closest point on a smooth curve
 * through the samples. A RailCursor carries the segment from one call to the next, so a moving
 * point is followed by a short walk instead of a full search.
 */
#include "platform/physics/Rail.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::physics {

// Two points are the fewest the sweep accepts: a width of 1.5 gives -0.75 and 0.75 at height 0.
RailProfile RailProfile::flatStrip(float width) {
  RailProfile p;
  p.points = {{-width * 0.5f, 0.0f}, {width * 0.5f, 0.0f}};
  return p;
}

// Places one ring of k vertices at each sample from `first` to `last` inclusive and joins
// neighbouring rings with two triangles per profile edge. Samples 0 to 2 with a two-point profile
// give 6 vertices and 4 triangles. A range or profile too short for one strip gives an empty mesh.
MeshData sweepRailProfile(const CentreLine& line, const RailProfile& profile, std::size_t first,
                          std::size_t last) {
  MeshData mesh;
  std::size_t k = profile.points.size();
  if (k < 2 || line.size() < 2 || first >= line.size()) return mesh;
  last = std::min(last, line.size() - 1);
  if (last <= first) return mesh;
  for (std::size_t i = first; i <= last; ++i) {
    Vec3 lateral = glm::normalize(glm::cross(line.up[i], line.tangent[i]));
    for (auto& p : profile.points) mesh.vertices.push_back(line.position[i] + lateral * p.x + line.up[i] * p.y);
  }
  // Rings count from 0 at sample `first`, not from the start of the line.
  auto at = [&](std::size_t ring, std::size_t j) { return static_cast<std::uint32_t>(ring * k + j); };
  // Winding so that faces point along `up` when lateral = up x tangent.
  for (std::size_t r = 0; r + 1 <= last - first; ++r)
    for (std::size_t j = 0; j + 1 < k; ++j) {
      std::uint32_t a = at(r, j), b = at(r, j + 1), c = at(r + 1, j), d = at(r + 1, j + 1);
      mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
    }
  return mesh;
}

namespace {

// A cubic that passes through p0 at t = 0 and p1 at t = 1, with m0 and m1 as its derivatives
// there. d1 and d2 are its first and second derivatives, which the search below needs.
struct Hermite {
  Vec3 p0, m0, p1, m1;
  Vec3 at(float t) const {
    float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
  }
  Vec3 d1(float t) const {
    float t2 = t * t;
    return (6 * t2 - 6 * t) * p0 + (3 * t2 - 4 * t + 1) * m0 + (-6 * t2 + 6 * t) * p1 + (3 * t2 - 2 * t) * m1;
  }
  Vec3 d2(float t) const {
    return (12 * t - 6) * p0 + (6 * t - 4) * m0 + (-12 * t + 6) * p1 + (6 * t - 2) * m1;
  }
};

float dist2(const Vec3& a, const Vec3& b) {
  Vec3 d = a - b;
  return glm::dot(d, d);
}

// The segment whose chord passes nearest to `q`. Chords rather than samples: where a closed line's
// first and last samples coincide, the side of the seam the point is on wins.
std::size_t nearestSegment(const CentreLine& line, const Vec3& q) {
  std::size_t best = 0;
  float bestD = std::numeric_limits<float>::max();
  for (std::size_t s = 0; s + 1 < line.size(); ++s) {
    Vec3 a = line.position[s], ab = line.position[s + 1] - a;
    float l2 = glm::dot(ab, ab);
    // A chord of zero length is treated as its start point, which avoids dividing by zero.
    float t = l2 > 0 ? std::clamp(glm::dot(q - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    float d = dist2(a + ab * t, q);
    if (d < bestD) {
      bestD = d;
      best = s;
    }
  }
  return best;
}

}  // namespace

// Chooses a segment, then refines the position within it. `segment` is read only with haveHint and
// when in range, and is written on success; a line of fewer than two samples returns false with
// the outputs untouched.
bool nearestOnCentreLine(const CentreLine& line, const Vec3& q, std::size_t& segment, float& tOut, Vec3& centre,
                         Vec3& tangent, Vec3& up, bool haveHint) {
  std::size_t n = line.size();
  if (n < 2) return false;
  std::size_t s = 0;
  if (haveHint && segment < n) {
    // Walks from the hint while the next sample is nearer, so it stops at the first local minimum
    // and relies on the point having moved little.
    std::size_t i = segment;
    while (i + 1 < n && dist2(line.position[i + 1], q) < dist2(line.position[i], q)) ++i;
    while (i > 0 && dist2(line.position[i - 1], q) < dist2(line.position[i], q)) --i;
    // Pick the segment on whose span the point projects.
    s = std::min(i, n - 2);
    // The nearest sample borders two segments, and the sign of the projection picks one. With
    // samples at 0, 10 and 20, a point at 8 is nearest to 10 but projects to -20 on the next
    // chord, so segment 0 is taken. The last sample has no next chord, and -1 forces the one
    // before.
    if (i > 0) {
      Vec3 a = line.position[i], b = line.position[std::min(i + 1, n - 1)];
      float along = i + 1 < n ? glm::dot(q - a, b - a) : -1.0f;
      if (along < 0) s = i - 1;
    }
    // A walk that ends past an end of the line may have left it at a seam (a closed loop's ends
    // meet, and the point has gone on round): only a search of the whole line knows.
    Vec3 a = line.position[s], ab = line.position[s + 1] - a;
    float along = glm::dot(q - a, ab);
    if ((s == 0 && along < 0) || (s == n - 2 && along > glm::dot(ab, ab))) s = nearestSegment(line, q);
  } else {
    s = nearestSegment(line, q);
  }
  Vec3 pa = line.position[s], pb = line.position[s + 1];
  float h = glm::length(pb - pa);
  // The curve's parameter runs from 0 to 1 over the segment, so the tangents are scaled by the
  // chord length to serve as derivatives.
  Hermite c{pa, line.tangent[s] * h, pb, line.tangent[s + 1] * h};
  float t = h > 0 ? std::clamp(glm::dot(q - pa, pb - pa) / (h * h), 0.0f, 1.0f) : 0.0f;
  // Newton steps, starting from the projection on the chord, towards the t where the offset to `q`
  // is perpendicular to the curve. The clamp keeps t on this segment, and a near-zero slope ends
  // the loop before the division.
  for (int it = 0; it < 3; ++it) {
    Vec3 e = c.at(t) - q, d = c.d1(t);
    float f = glm::dot(d, e), df = glm::dot(c.d2(t), e) + glm::dot(d, d);
    if (std::abs(df) < 1e-9f) break;
    t = std::clamp(t - f / df, 0.0f, 1.0f);
  }
  segment = s;
  tOut = t;
  centre = c.at(t);
  Vec3 d = c.d1(t);
  float dl = glm::length(d);
  tangent = dl > 1e-9f ? d / dl : line.tangent[s];
  Vec3 u = line.up[s] * (1 - t) + line.up[s + 1] * t;
  // Blending the two ups can leave a part along the tangent; removing it keeps `up` perpendicular
  // to the track.
  u -= tangent * glm::dot(u, tangent);
  float ul = glm::length(u);
  up = ul > 1e-9f ? u / ul : line.up[s];
  return true;
}

bool railFrameOn(Collider* rail, const Vec3& point, RailFrame& out, RailCursor* cursor) {
  const CentreLine* line = rail ? rail->centreLine() : nullptr;
  if (!line) return false;
  WorldPose pose = rail->worldPose();
  Quat inv = glm::conjugate(pose.rotation);
  Vec3 local = inv * (point - pose.position);
  std::size_t seg = cursor ? cursor->segment : 0;
  // A segment number means something only on the rail it came from, so another rail's cursor leads
  // to a full search.
  bool hint = cursor && cursor->railId == rail->id();
  Vec3 c, t, u;
  float param = 0;
  if (!nearestOnCentreLine(*line, local, seg, param, c, t, u, hint)) return false;
  out.rail = rail;
  out.centre = pose.position + pose.rotation * c;
  out.tangent = pose.rotation * t;
  out.up = pose.rotation * u;
  out.lateral = glm::normalize(glm::cross(out.up, out.tangent));
  // Positive on the side of up x tangent, so the sign depends on the direction in which the line
  // was sampled.
  out.lateralError = glm::dot(point - out.centre, out.lateral);
  out.verticalError = glm::dot(point - out.centre, out.up);
  out.segment = seg;
  out.t = param;
  if (cursor) {
    cursor->railId = rail->id();
    cursor->segment = seg;
  }
  return true;
}

// With `down` of length one, the ray starts `above` over the point and ends `below` under it: 1
// and 2 give a ray 3 long.
bool findRail(World& world, const Vec3& point, const Vec3& down, float above, float below, RailFrame& out,
              RailCursor* cursor) {
  RayHit hit;
  if (!world.raycastRails(point - down * above, down, above + below, hit)) return false;
  return railFrameOn(hit.collider, point, out, cursor);
}

}  // namespace platform::physics
